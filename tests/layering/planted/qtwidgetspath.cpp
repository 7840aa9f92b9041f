// A widget header spelt with its module's folder.
#include <QtWidgets/QPushButton>
