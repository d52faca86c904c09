// Installing the game as a user would: an installed tree (cmake --install --strip into a
// staging folder, as make install does) and the Debian package (cpack, unpacked with dpkg-deb
// -x) each run from where they were put, reading their own data, not the source tree's; and
// Debian's own checker accepts the package.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/BinaryRun.h"

namespace td {
namespace {

using test::BinaryResult;
using test::RunShell;
using test::ScratchDir;

const std::string kBuild = TROOPDASH_BUILD_DIR;

struct Way {
  const char* name;
  // Shell commands that leave the tree under `root` (the scratch folder is the working folder).
  std::string (*make)(const ScratchDir& scratch, const std::string& root);
};

std::string Installed(const ScratchDir&, const std::string& root) {
  return "DESTDIR=" + root + " cmake --install " + kBuild + " --prefix /usr --strip >/dev/null";
}

std::string Packaged(const ScratchDir& scratch, const std::string& root) {
  const std::string out = scratch / "package";
  return "cpack -G DEB --config " + kBuild + "/CPackConfig.cmake -B " + out +
         " >/dev/null && "
         "dpkg-deb -f " +
         out + "/troopdash_*.deb Depends > " + (scratch / "depends.txt") +
         " && "
         "dpkg-deb -x " +
         out + "/troopdash_*.deb " + root +
         " && "
         "{ lintian " +
         out + "/troopdash_*.deb > " + (scratch / "lintian.txt") + " 2>/dev/null; echo \"lintian exit $?\" >> " +
         (scratch / "lintian.txt") + "; }";
}

TEST(Install, AnInstalledTreeAndTheUnpackedPackageRunHeadlessOnTheirOwnData) {
  const Way ways[] = {{"cmake --install with DESTDIR", Installed}, {"cpack -G DEB, dpkg-deb -x", Packaged}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ScratchDir scratch("install");
    const std::string root = scratch / "root";
    const BinaryResult made = RunShell(scratch, way.make(scratch, root));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* file : {"usr/games/troopdash", "usr/share/troopdash/levels.json", "usr/share/troopdash/remote-config.json",
                             "usr/share/applications/troopdash.desktop", "usr/share/icons/hicolor/scalable/apps/troopdash.svg",
                             "usr/share/icons/hicolor/256x256/apps/troopdash.png", "usr/share/man/man6/troopdash.6.gz",
                             "usr/share/doc/troopdash/copyright", "usr/share/doc/troopdash/changelog.gz"})
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(root) / file)) << file;
    // Stripped: the debug symbols stay in the build folder's binary.
    const BinaryResult kind = RunShell(scratch, "file -b " + root + "/usr/games/troopdash");
    EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << kind.out;
    EXPECT_EQ(RunShell(scratch, "file -b " + std::string(TROOPDASH_BINARY)).out.find(", stripped"), std::string::npos);
    const BinaryResult manual = RunShell(scratch, "zcat " + root + "/usr/share/man/man6/troopdash.6.gz");
    EXPECT_NE(manual.out.find("\\-\\-record"), std::string::npos) << "the manual page is --help";

    // Run from elsewhere, as a menu or a shell would start it.
    const std::string run = "cd / && " + root + "/usr/games/troopdash --headless --frames 60 --data-dir " + (scratch / "save");
    const BinaryResult played = RunShell(scratch, run);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(std::filesystem::exists(scratch / "save/save.db"));

    // The table it plays is the installed one: a broken copy there is what it refuses.
    std::ofstream(root + "/usr/share/troopdash/levels.json") << "{}";
    const BinaryResult broken = RunShell(scratch, run);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.err.find(root + "/usr/share/troopdash/levels.json"), std::string::npos) << broken.err;

    if (way.make == Packaged) {
      const std::string depends = test::ReadText(scratch / "depends.txt");
      for (const char* package : {"libsdl2", "libbullet", "libsqlite3", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(package), std::string::npos) << depends;
      // No error and no warning from Debian's checker (its notes, "I:", are fine).
      const std::string lint = test::ReadText(scratch / "lintian.txt");
      EXPECT_EQ(lint.find("E: "), std::string::npos) << lint;
      EXPECT_EQ(lint.find("W: "), std::string::npos) << lint;
      EXPECT_NE(lint.find("lintian exit 0"), std::string::npos) << lint;
    }
  }
}

}  // namespace
}  // namespace td
