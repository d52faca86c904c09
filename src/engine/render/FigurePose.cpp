#include "engine/render/FigurePose.h"

#include <cmath>

namespace td::render {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Proportions of a 1-unit figure: a big head and short limbs read best from far above.
constexpr Vector3 kLegSize{0.15f, 0.40f, 0.17f};
constexpr Vector3 kArmSize{0.11f, 0.31f, 0.12f};
constexpr Vector3 kBodySize{0.37f, 0.31f, 0.23f};
constexpr float kHeadDiameter = 0.30f;
constexpr float kHipY = 0.41f;
constexpr float kShoulderY = 0.70f;  // the head sits on it: its top is at 1

// A part hanging from a joint: turned about the joint, then its centre half a length below.
Matrix4x4 Hang(Vector3 joint, Quaternion turn, Vector3 size) {
  Vector3 center = joint + turn * Vector3{0, -size.y * 0.5f, 0};
  return Matrix4x4::TRS(center, turn, size);
}

struct Angles {
  float legL = 0, legR = 0;              // swing about x, degrees (negative: forward)
  float armL = 0, armR = 0;              // swing about x
  float armSpreadL = 8, armSpreadR = 8;  // outward about z
  float bob = 0;                         // body height offset
  float lean = 0;                        // forward lean, degrees
  float sway = 0;                        // sideways roll, degrees
  float turn = 0;                        // body yaw, degrees
};

Angles AnglesFor(Pose pose, float t) {
  Angles a;
  switch (pose) {
    case Pose::Standing: {
      float breath = math::Sin(t * kTwoPi * 0.5f);
      a.bob = breath * 0.006f;
      a.armSpreadL = a.armSpreadR = 7 + breath * 2;
      break;
    }
    case Pose::Running: {
      float s = math::Sin(t * kTwoPi * 1.7f);
      a.legL = s * 42;
      a.legR = -s * 42;
      a.armL = -s * 50;
      a.armR = s * 50;
      a.armSpreadL = a.armSpreadR = 10;
      a.bob = std::fabs(math::Cos(t * kTwoPi * 1.7f)) * 0.04f;
      a.lean = 10;
      break;
    }
    case Pose::Punching: {
      // Left and right jabs in turn, each snapping out and drawing back.
      float cycle = t * 2.4f;
      float phase = cycle - std::floor(cycle);
      bool left = static_cast<int>(std::floor(cycle)) % 2 == 0;
      float jab = math::Sin(phase * 3.14159265f);
      a.armL = left ? -70 - 20 * jab : -35;
      a.armR = left ? -35 : -70 - 20 * jab;
      a.armSpreadL = a.armSpreadR = 4;
      a.legL = -18;
      a.legR = 14;
      a.lean = 6 + 6 * jab;
      a.turn = (left ? 1 : -1) * 12 * jab;
      break;
    }
    case Pose::Dancing: {
      float s = math::Sin(t * kTwoPi * 1.2f);
      float c = math::Cos(t * kTwoPi * 2.4f);
      a.armSpreadL = 140 + 25 * s;
      a.armSpreadR = 140 - 25 * s;
      a.armL = a.armR = -10;
      a.legL = 10 * s;
      a.legR = -10 * s;
      a.bob = std::fabs(c) * 0.06f;
      a.sway = 10 * s;
      a.turn = 20 * math::Sin(t * kTwoPi * 0.6f);
      break;
    }
  }
  return a;
}

}  // namespace

std::array<PartPlacement, kFigureParts> PoseFigure(Pose pose, float t) {
  Angles a = AnglesFor(pose, t);
  // The torso turns about the hips; arms and head follow it.
  Quaternion torso = Quaternion::Euler(a.lean, a.turn, a.sway);
  Vector3 hip{0, kHipY + a.bob, 0};
  auto onTorso = [&](Vector3 local) { return hip + torso * local; };

  std::array<PartPlacement, kFigureParts> parts;
  Vector3 bodyCenter = onTorso({0, (kShoulderY - kHipY) * 0.5f + 0.02f, 0});
  parts[0] = {Part::Body, Shade::Body, Matrix4x4::TRS(bodyCenter, torso, kBodySize)};
  Vector3 headCenter = onTorso({0, kShoulderY - kHipY + kHeadDiameter * 0.5f, 0});
  parts[1] = {Part::Head, Shade::Skin,
              Matrix4x4::TRS(headCenter, torso, {kHeadDiameter, kHeadDiameter, kHeadDiameter})};

  float legX = kBodySize.x * 0.26f;
  parts[2] = {Part::Limb, Shade::Legs, Hang({-legX, kHipY + a.bob, 0}, Quaternion::Euler(a.legL, 0, 0), kLegSize)};
  parts[3] = {Part::Limb, Shade::Legs, Hang({legX, kHipY + a.bob, 0}, Quaternion::Euler(a.legR, 0, 0), kLegSize)};

  float armX = kBodySize.x * 0.5f + kArmSize.x * 0.5f;
  Vector3 shoulderL = onTorso({-armX, kShoulderY - kHipY - 0.02f, 0});
  Vector3 shoulderR = onTorso({armX, kShoulderY - kHipY - 0.02f, 0});
  // Spread turns the arm outwards about z: negative on the left (x < 0), positive on the right.
  Quaternion armL = torso * Quaternion::Euler(a.armL, 0, -a.armSpreadL);
  Quaternion armR = torso * Quaternion::Euler(a.armR, 0, a.armSpreadR);
  parts[4] = {Part::Limb, Shade::Body, Hang(shoulderL, armL, kArmSize)};
  parts[5] = {Part::Limb, Shade::Body, Hang(shoulderR, armR, kArmSize)};
  return parts;
}

}  // namespace td::render
