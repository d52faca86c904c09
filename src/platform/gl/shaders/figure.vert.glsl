// A little person posed on the GPU. One instance per figure (FigureInstance in SceneBatches.h):
// the rows of its placement with its height, its colour, and its pose and pose clock; each
// vertex of the figure mesh knows its part (0 body, 1 head, 2 and 3 the legs, 4 and 5 the arms)
// and is placed as engine/render/FigurePose.cpp places that part, step for step, so the two
// agree (a test compares them on screen). The fragment side is the mesh shader's.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPart;
layout(location = 3) in vec4 aRow0;
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aPose;  // x: 0 standing, 1 running, 2 punching, 3 dancing; y: seconds
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vPattern;

const float kTwoPi = 6.2831853;
const float kDegToRad = 3.14159265358979 / 180.0;
const vec3 kLegSize = vec3(0.15, 0.40, 0.17);
const vec3 kArmSize = vec3(0.11, 0.31, 0.12);
const vec3 kBodySize = vec3(0.37, 0.31, 0.23);
const float kHeadDiameter = 0.30;
const float kHipY = 0.41;
const float kShoulderY = 0.70;
const vec4 kSkin = vec4(1.0, 0.80, 0.64, 1.0);

// Quaternions as (x, y, z, w), as in the engine's maths.
vec4 AngleAxis(float degrees, vec3 unitAxis) {
  float h = degrees * kDegToRad * 0.5;
  return vec4(unitAxis * sin(h), cos(h));
}
vec4 Multiply(vec4 a, vec4 b) { return vec4(a.w * b.xyz + b.w * a.xyz + cross(a.xyz, b.xyz), a.w * b.w - dot(a.xyz, b.xyz)); }
// z first, then x, then y. A turn of 0 is the identity, and a product with the identity gives
// the other factor exactly: the swings about x alone skip it (the vertex work is what a software
// GL pays for, on every vertex of every figure).
vec4 Euler(float x, float y, float z) {
  vec4 q = AngleAxis(x, vec3(1.0, 0.0, 0.0));
  if (z != 0.0) q = Multiply(q, AngleAxis(z, vec3(0.0, 0.0, 1.0)));
  if (y != 0.0) q = Multiply(AngleAxis(y, vec3(0.0, 1.0, 0.0)), q);
  return q;
}
vec3 Rotate(vec4 q, vec3 v) {
  vec3 t = cross(q.xyz, v) * 2.0;
  return v + t * q.w + cross(q.xyz, t);
}
// A placement: the scaled axes of Matrix4x4::TRS and the position.
struct Placement {
  mat3 axes;
  vec3 position;
};
Placement TRS(vec3 p, vec4 q, vec3 s) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return Placement(mat3(vec3(1.0 - 2.0 * (yy + zz), 2.0 * (xy + wz), 2.0 * (xz - wy)) * s.x,
                        vec3(2.0 * (xy - wz), 1.0 - 2.0 * (xx + zz), 2.0 * (yz + wx)) * s.y,
                        vec3(2.0 * (xz + wy), 2.0 * (yz - wx), 1.0 - 2.0 * (xx + yy)) * s.z),
                   p);
}
// A part hanging from a joint: turned about the joint, then its centre half a length below.
Placement Hang(vec3 joint, vec4 turn, vec3 size) { return TRS(joint + Rotate(turn, vec3(0.0, -size.y * 0.5, 0.0)), turn, size); }

struct Angles {
  float legL, legR, armL, armR, armSpreadL, armSpreadR, bob, lean, sway, turn;
};

Angles AnglesFor(int pose, float t) {
  Angles a = Angles(0.0, 0.0, 0.0, 0.0, 8.0, 8.0, 0.0, 0.0, 0.0, 0.0);
  if (pose == 0) {
    float breath = sin(t * kTwoPi * 0.5);
    a.bob = breath * 0.006;
    a.armSpreadL = a.armSpreadR = 7.0 + breath * 2.0;
  } else if (pose == 1) {
    float s = sin(t * kTwoPi * 1.7);
    a.legL = s * 42.0;
    a.legR = -s * 42.0;
    a.armL = -s * 50.0;
    a.armR = s * 50.0;
    a.armSpreadL = a.armSpreadR = 10.0;
    a.bob = abs(cos(t * kTwoPi * 1.7)) * 0.04;
    a.lean = 10.0;
  } else if (pose == 2) {
    // Left and right jabs in turn, each snapping out and drawing back.
    float cycle = t * 2.4;
    float phase = cycle - floor(cycle);
    bool left = mod(floor(cycle), 2.0) < 0.5;
    float jab = sin(phase * 3.14159265);
    a.armL = left ? -70.0 - 20.0 * jab : -35.0;
    a.armR = left ? -35.0 : -70.0 - 20.0 * jab;
    a.armSpreadL = a.armSpreadR = 4.0;
    a.legL = -18.0;
    a.legR = 14.0;
    a.lean = 6.0 + 6.0 * jab;
    a.turn = (left ? 1.0 : -1.0) * 12.0 * jab;
  } else {
    float s = sin(t * kTwoPi * 1.2);
    float c = cos(t * kTwoPi * 2.4);
    a.armSpreadL = 140.0 + 25.0 * s;
    a.armSpreadR = 140.0 - 25.0 * s;
    a.armL = a.armR = -10.0;
    a.legL = 10.0 * s;
    a.legR = -10.0 * s;
    a.bob = abs(c) * 0.06;
    a.sway = 10.0 * s;
    a.turn = 20.0 * sin(t * kTwoPi * 0.6);
  }
  return a;
}

// The part's placement in the figure's space (feet at the origin, 1 unit tall, facing +z).
Placement PartPlacement(int part, Angles a) {
  if (part == 2 || part == 3) {
    float legX = kBodySize.x * 0.26;
    float x = part == 2 ? -legX : legX;
    return Hang(vec3(x, kHipY + a.bob, 0.0), Euler(part == 2 ? a.legL : a.legR, 0.0, 0.0), kLegSize);
  }
  // The torso turns about the hips; arms and head follow it.
  vec4 torso = Euler(a.lean, a.turn, a.sway);
  vec3 hip = vec3(0.0, kHipY + a.bob, 0.0);
  if (part == 0) return TRS(hip + Rotate(torso, vec3(0.0, (kShoulderY - kHipY) * 0.5 + 0.02, 0.0)), torso, kBodySize);
  if (part == 1)
    return TRS(hip + Rotate(torso, vec3(0.0, kShoulderY - kHipY + kHeadDiameter * 0.5, 0.0)), torso, vec3(kHeadDiameter));
  float armX = kBodySize.x * 0.5 + kArmSize.x * 0.5;
  bool leftArm = part == 4;
  vec3 shoulder = hip + Rotate(torso, vec3(leftArm ? -armX : armX, kShoulderY - kHipY - 0.02, 0.0));
  // Spread turns the arm outwards about z: negative on the left (x < 0), positive on the right.
  vec4 arm = leftArm ? Multiply(torso, Euler(a.armL, 0.0, -a.armSpreadL)) : Multiply(torso, Euler(a.armR, 0.0, a.armSpreadR));
  return Hang(shoulder, arm, kArmSize);
}

void main() {
  int part = int(aPart + 0.5);
  // The figure's placement times the part's, column by column (the rows' last entries are the
  // figure's position).
  mat3 figure = transpose(mat3(aRow0.xyz, aRow1.xyz, aRow2.xyz));
  Placement local = PartPlacement(part, AnglesFor(int(aPose.x + 0.5), aPose.y));
  mat3 axes = figure * local.axes;
  vec3 origin = figure * local.position + vec3(aRow0.w, aRow1.w, aRow2.w);
  // The head takes a skin tone, the legs a darker shade of the body's colour.
  vColor = part == 1 ? kSkin : (part == 2 || part == 3 ? vec4(aColor.rgb * 0.55, aColor.a) : aColor);
  // From here on as the mesh shader does it.
  vec3 scale = vec3(length(axes[0]), length(axes[1]), length(axes[2]));
  vec4 world = vec4(axes * aPosition + origin, 1.0);
  vNormal = axes * (aNormal / max(scale * scale, vec3(1e-8)));
  vWorld = world.xyz;
  vec3 p = aPosition * scale;
  vec3 n = abs(aNormal);
  vPattern = n.y > 0.5 ? p.xz : (n.x > 0.5 ? p.zy : p.xy);
  gl_Position = uViewProjection * world;
}
