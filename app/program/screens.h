#pragma once

// Puts the program's screens into the main menu's table, one line a digit.
void RegisterScreens();
