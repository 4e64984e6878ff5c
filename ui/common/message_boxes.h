#pragma once

// Shows the program's messages in plain message boxes with an OK button and
// asks its questions through the yes/no dialog. The program installs them
// once at start-up; tests that capture messages put their own handler over them.
void InstallMessageBoxes();
