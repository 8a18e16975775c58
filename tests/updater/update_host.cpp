// A host program for the update tests, copied with the updater library into a private program
// folder. "update_host steps <version> <yes|no>" runs the client's update steps as the client's
// start-up does and prints what they answered and every dialog they showed (answering the
// restart question as told); started without arguments, as the restart script starts it, it
// notes the restart in host-log.txt of its state folder.
#include "Paths.h"
#include "UpdateSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) {
        QFile log(folioman::win::statePath(QStringLiteral("host-log.txt")));
        if (!log.open(QIODevice::Append))
            return 2;
        log.write("restarted\n");
        return 0;
    }
    if (args.size() != 3 || args.at(0) != QLatin1String("steps"))
        return 2;
    const bool yes = args.at(2) == QLatin1String("yes");
    // Message boxes of the program and of the library are real windows here: answer them.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [yes] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            std::printf("dialog: %s\n", qPrintable(box->text().replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
            std::fflush(stdout);
            QAbstractButton *button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
        }
    });
    answerer.start(50);
    const auto answer = folioman::client::RunUpdateSteps(args.at(1).toDouble());
    std::printf("started=%d version=%s\n", answer.started ? 1 : 0, qPrintable(QString::number(answer.version)));
    return 0;
}
