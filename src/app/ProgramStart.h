#pragma once

class QApplication;

// Runs the program in an existing application object until its main window closes.
int RunProgram(QApplication& app);
