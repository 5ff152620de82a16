#pragma once
// The icons of the program's document types, which their windows show: a page
// marked in the colour of its type.

#include <QIcon>

// By template id: 2 Tamrel documents, 3 Trend/Watch profiles, 4 log files;
// none for any other.
QIcon DocumentIcon(int templateId);
