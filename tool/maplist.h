// The battle maps and their background layers: the map list (TW_MAP_LIST,
// dialog 290), the map settings (TW_MAP_SET, 291), the background list of
// the selected map (TW_MAPBG_LIST, 292) and the background settings
// (TW_MAPBG_SET, 293). Nothing stores a map's or a layer's index, so
// inserts and deletes shift nothing.
//
// Main thread only.
#pragma once

// Opens the map list and settings, and the background windows when there
// is a map.
void MapList_Open();
