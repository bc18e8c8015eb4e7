// The program's icon, drawn from its one picture at the sizes window frames and task bars use.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
