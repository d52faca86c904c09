#pragma once
// The crowd and the run's start, as the level designers lay them out: the crowd origin with its
// count label and leader, the troop member template, the gate pair template and the start
// screen.

namespace td {

class GameObject;
class World;

namespace content {

// Half-width of the road; the crowd's steering keeps every member within it.
inline constexpr float kRoadHalfWidth = 3.15f;
// Members and enemies keep this far apart as navigation agents...
inline constexpr float kAgentRadius = 0.22f;
// ...so their capsules reach farther, or the steering would keep the two sides of a fight from
// ever touching.
inline constexpr float kTouchRadius = 0.27f;

// What every little person who runs on the road carries, troop member or enemy: a navigation
// agent, a rigid body that holds still unless a throw or a fall moves it, and a capsule that
// touches what the steering lets it reach.
void AddRunnerBody(GameObject& runner, float speed, float height, bool lockRotation);
// The troop member: tag "Agent", navigation agent, rigid body, capsule collider, animator with
// "isRunning" / "isPunching" / "isDancing", Agent, drawn as a little person.
GameObject& MakeMemberTemplate(World& world);
// Two gates side by side filling the road, each tagged "CheckZone" with a CheckZone and a label
// as its first child.
GameObject& MakeGatePairTemplate(World& world);
// "/PlayerOrigin" (Move) with "count" and "Player" (the leader) as its first two children.
GameObject& BuildCrowd(World& world, GameObject& memberTemplate);
// "/MainCamera", high behind the crowd and looking down the track, following the crowd origin.
GameObject& BuildCamera(World& world, GameObject& follow);
// "/Canvas": the root of the screen's interface.
GameObject& BuildCanvas(World& world);
// "/Canvas/Start" with the start button bound to TapToGo, and the GameStart holding the crowd.
GameObject& BuildStartScreen(World& world, GameObject& canvas);
// Road from zFrom to zTo under `parent`: the walkable surface, its ground and its look.
GameObject& BuildRoadPiece(World& world, GameObject& parent, float zFrom, float zTo);
// A gate pair clone with its two operations written in, as the track generator does.
GameObject& PlaceGatePair(World& world, GameObject& gatePairTemplate, GameObject& parent, float z,
                          int leftEvent, int leftValue, int rightEvent, int rightValue);

}  // namespace content
}  // namespace td
