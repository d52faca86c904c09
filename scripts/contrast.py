#!/usr/bin/env python3
"""Contrast of the game's button captions and gate colours, read from the palette sources.

Button captions are white on the button's face; the face's top highlight (white at 16 %) lies
under the upper part of a caption, so both the face and the highlighted face are measured.
Text wants at least 3:1; the two gate colours want luminances at least 1.5:1 apart, so they
differ even to an eye that sees no hue (the signs on them carry the meaning as well)."""
import re, sys, pathlib

root = pathlib.Path(__file__).resolve().parent.parent
sources = [root / "src/content/Palette.h", root / "src/content/MenuContent.cpp"]
colours = {}
for path in sources:
    for name, body in re.findall(r"(k\w+)\{([^}]*)\}", path.read_text()):
        parts = [float(p.strip().rstrip("f")) for p in body.split(",")]
        if len(parts) == 4: colours[name] = parts

def linear(c): return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
def luminance(rgb): r, g, b = (linear(v) for v in rgb[:3]); return 0.2126 * r + 0.7152 * g + 0.0722 * b
def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
def over(top, alpha, under): return [top[i] * alpha + under[i] * (1 - alpha) for i in range(3)]

white = [1, 1, 1]
failed = False
print("caption on button          face   highlighted")
for name in ["kUpgrade", "kButtonGreen", "kAdGreen", "kRetry", "kWarning", "kPlateLight", "kGreyed"]:
    face = colours[name]
    worst = min(ratio(white, face), ratio(white, over(white, 0.16, face)))
    print(f"  white on {name:<14} {ratio(white, face):5.2f}  {ratio(white, over(white, 0.16, face)):5.2f}")
    failed |= worst < 3
# An upgrade out of reach: its price, red, lies on the greyed face below the highlight.
short = ratio(colours["kShort"], colours["kGreyed"])
print(f"  red price on kGreyed      {short:5.2f}")
failed |= short < 3
gates = ratio(colours["kGateGain"], colours["kGateLoss"])
print(f"gate gain vs loss luminance {gates:.2f}")
failed |= gates < 1.5
sys.exit(1 if failed else 0)
