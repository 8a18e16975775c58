#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace folioman::win {

QString qtTranslationsDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The suite is written for Chinese-language offices: its own texts are Chinese whatever the
    // desktop's language, so Qt's are too.
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    bool base = false;
    for (const char *catalogue : {"qtbase", "qtdeclarative", "qtwebengine"}) {
        auto *translator = new QTranslator(app);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"),
                             qtTranslationsDir())) {
            QCoreApplication::installTranslator(translator);
            base = base || qstrcmp(catalogue, "qtbase") == 0;
        } else {
            delete translator;
        }
    }
    return base;
}

} // namespace folioman::win
