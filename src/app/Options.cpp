#include "app/Options.h"

#include <charconv>
#include <cstring>

namespace td {

const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--help", nullptr, "show this help and exit"},
      {"--headless", nullptr, "no window and no audio: exactly 60 frames per second of game time, as fast as possible"},
      {"--frames", "N", "run N frames, then exit (headless)"},
      {"--data-dir", "DIR", "folder of the save file (default: $XDG_DATA_HOME/troopdash or ~/.local/share/troopdash)"},
      {"--scene", "NAME", "start the named content scene instead of the boot scene"},
  };
  return table;
}

namespace {
const OptionSpec* Lookup(std::string_view name) {
  for (const OptionSpec& spec : OptionTable())
    if (name == spec.name) return &spec;
  return nullptr;
}

bool ParseCount(std::string_view text, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= 0;
}
}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* spec = Lookup(arg);
    if (!spec) {
      error = "troopdash: unknown option '" + std::string(argv[i]) + "' (see --help)";
      return std::nullopt;
    }
    std::string_view value;
    if (spec->value) {
      if (hasInline) {
        value = inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        error = "troopdash: option " + std::string(spec->name) + " needs a value " + spec->value;
        return std::nullopt;
      }
    } else if (hasInline) {
      error = "troopdash: option " + std::string(spec->name) + " takes no value";
      return std::nullopt;
    }

    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      long frames = 0;
      if (!ParseCount(value, frames)) {
        error = "troopdash: --frames needs a whole number of frames, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      options.frames = frames;
    } else if (arg == "--data-dir") {
      options.dataDir = std::string(value);
    } else if (arg == "--scene") {
      options.scene = std::string(value);
    }
  }
  return options;
}

std::string HelpText() {
  std::string text = "Usage: troopdash [OPTIONS]\n\nTroop Dash: steer a running crowd through gates, hazards and fights.\n\nOptions:\n";
  for (const OptionSpec& spec : OptionTable()) {
    std::string left = std::string("  ") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
    if (left.size() < 22) left.resize(22, ' ');
    else left += "  ";
    text += left + spec.help + "\n";
  }
  return text;
}

}  // namespace td
