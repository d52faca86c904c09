#pragma once
// What the browser build asks of its surroundings (the page, or node for troopdash-node).
//
// Implements:
//  - InBrowser: a page with a canvas to draw on (false under node, which plays headless);
//  - IsOnline: reachability. In a page: navigator.onLine, kept by its online and offline
//    events; under node: any network interface up that is not internal, as the desktop asks;
//  - ExposeDump: the page hook window.troopdash.dump() answers what `report` returns (the
//    scenario runner's dump line) while the game runs;
//  - ExposeRect: window.troopdash.rect(path) answers where on the canvas an interface object
//    is, so that a test can touch it as a player would;
//  - GameEnded: tells the page that the game has stopped (it says so to the player).
// Leaves out: everything the page shell does itself (web/): the save folder's mount and its
// syncing, the loading bar, the canvas size, the first touch that lets sound play.

#include <functional>
#include <string>

namespace td::web {

bool InBrowser();
bool IsOnline();
void ExposeDump(std::function<std::string()> report);
// `where` answers "[left,top,width,height]" in the canvas's pixels, or "" for no such object.
void ExposeRect(std::function<std::string(const std::string& path)> where);
void GameEnded();

}  // namespace td::web
