#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs, context menus) in Chinese,
// as the rest of the suite speaks. Every program calls this once, right after its application
// object exists.
#include <QString>

namespace folioman::win {

// Loads Qt's Simplified Chinese catalogues into the application; answers whether the base one
// was found (a machine without Qt's translations keeps the English texts).
bool InstallQtTranslations();

// Where Qt's catalogues are looked for (the Qt installation's translations folder).
QString qtTranslationsDir();

} // namespace folioman::win
