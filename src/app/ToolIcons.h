// The pictures of the tool bar and the menus, drawn by the program (no picture files to ship).
#pragma once

#include <QIcon>

enum class eToolIcon { New, Open, Save, OpenData, SaveData, Cut, Copy, Paste, Cascade, TileHorizontal, TileVertical };

QIcon ToolIcon(eToolIcon kind);
