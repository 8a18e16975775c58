#include "ProgramProbe.h"

#include "SkinForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace folioman::kit {

namespace {

constexpr int StepTimeoutMs = 120000; // a first start creates the database
constexpr int PollMs = 50;
constexpr int RetryClickMs = 3000;

class ProgramProbe : public QObject
{
public:
    ProgramProbe(QStringList steps, QString outPath, QObject *parent)
        : QObject(parent), m_steps(std::move(steps)), m_outPath(std::move(outPath))
    {
        m_timer.setInterval(PollMs);
        connect(&m_timer, &QTimer::timeout, this, &ProgramProbe::tick);
        m_timer.start();
        m_stepClock.start();
    }

private:
    void tick()
    {
        if (m_exitCode >= 0) {
            // Again on every tick: a loop that starts after the first request (the main window's
            // after a modal one) must end as well.
            QCoreApplication::exit(m_exitCode);
            return;
        }
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            return;
        }
        const QString step = m_steps.at(m_next);
        if (runStep(step)) {
            ++m_next;
            m_stepClock.restart();
            m_lastClick.invalidate();
        } else if (m_stepClock.elapsed() > StepTimeoutMs) {
            write(QStringLiteral("!! timeout: ") + step + u'\n');
            // Ends modal loops as well; the program then shuts down as it always does.
            m_exitCode = 3;
            QCoreApplication::exit(m_exitCode);
        }
    }

    // Answers false while the step's widget is not there yet.
    bool runStep(const QString &step)
    {
        const QString verb = step.section(u' ', 0, 0);
        const QString name = step.section(u' ', 1, 1);
        const QString rest = step.section(u' ', 2);
        if (verb == u"quit") {
            m_exitCode = 0;
            QCoreApplication::exit(m_exitCode);
            return true;
        }
        if (verb == u"pause")
            return m_stepClock.elapsed() >= name.toInt();
        if (verb == u"dump") {
            QString text = QStringLiteral("== ") + step.section(u' ', 1) + u'\n';
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    dumpTree(top, 0, text);
            write(text);
            return true;
        }
        if (verb == u"windows") {
            QString text = QStringLiteral("== ") + step.section(u' ', 1) + u'\n';
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible()) {
                    const QRect r = top->geometry();
                    text += QStringLiteral("%1 %2 [%3,%4 %5x%6]\n")
                                .arg(QString::fromLatin1(top->metaObject()->className()), top->objectName())
                                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                }
            write(text);
            return true;
        }
        if (verb == u"tool") {
            const int id = name.toInt();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TSkinForm *>(top);
                if (!form || !form->isVisible())
                    continue;
                for (int i = 0; i < form->controlCount(); ++i) {
                    const TSkinForm::TSkinControl &c = form->control(i);
                    if (c.Kind == TSkinForm::ToolButton && c.Id == id) {
                        leftClick(form, c.Bounds.center());
                        return true;
                    }
                }
            }
            return false;
        }
        if (verb == u"click" && !rest.isEmpty()) {
            // Clicked again now and then until the awaited widget shows: a refusal that passes
            // (a toast while another program ends) must not end the run.
            if (visibleWidget(rest))
                return true;
            if (m_lastClick.isValid() && m_lastClick.elapsed() < RetryClickMs)
                return false;
            if (QWidget *w = visibleWidget(name)) {
                leftClick(w, w->rect().center());
                m_lastClick.start();
            }
            return false;
        }
        QWidget *w = visibleWidget(name);
        if (!w)
            return false;
        if (verb == u"set")
            w->setProperty("text", rest);
        else if (verb == u"check")
            w->setProperty("checked", rest == u"on");
        else if (verb == u"click")
            leftClick(w, w->rect().center());
        // "wait" only needs the widget.
        return true;
    }

    // NAME, or PARENT/NAME for the one inside the visible widget PARENT.
    static QWidget *visibleWidget(const QString &path)
    {
        const QString parentName = path.section(u'/', -2, -2);
        const QString name = path.section(u'/', -1);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            QWidget *scope = top;
            if (!parentName.isEmpty()) {
                scope = visibleChild(top, parentName);
                if (!scope)
                    continue;
            }
            if (QWidget *w = visibleChild(scope, name))
                return w;
        }
        return nullptr;
    }

    static QWidget *visibleChild(QWidget *scope, const QString &name)
    {
        if (scope->objectName() == name)
            return scope;
        for (QWidget *w : scope->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    static void leftClick(QWidget *w, const QPoint &pos)
    {
        const QPointF local(pos);
        const QPointF global(w->mapToGlobal(pos));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(w, &release);
    }

    static void dumpTree(const QWidget *w, int depth, QString &out)
    {
        out += QString(depth * 2, u' ') + QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            out += u' ' + w->objectName();
        for (const char *property : {"text", "caption"}) {
            const QVariant value = w->property(property);
            if (value.isValid() && !value.toString().isEmpty())
                // One line per widget: a text of several lines is written with its breaks escaped.
                out += QStringLiteral(" \"") + value.toString().replace(u'\n', QStringLiteral("\\n")) + u'"';
        }
        out += u'\n';
        for (const QObject *child : w->children())
            if (const auto *cw = qobject_cast<const QWidget *>(child); cw && cw->isVisible() && !cw->isWindow())
                dumpTree(cw, depth + 1, out);
    }

    void write(const QString &text)
    {
        QFile file(m_outPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        file.write(text.toUtf8());
    }

    QStringList m_steps;
    QString m_outPath;
    qsizetype m_next = 0;
    int m_exitCode = -1; // set once the run is to end
    QTimer m_timer;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_lastClick;
};

} // namespace

void InstallProgramProbe()
{
    const QString scriptPath = qEnvironmentVariable("FOLIOMAN_PROBE");
    if (scriptPath.isEmpty())
        return;
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList steps;
    for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n')) {
        const QString step = line.trimmed();
        if (!step.isEmpty() && !step.startsWith(u'#'))
            steps << step;
    }
    new ProgramProbe(steps, qEnvironmentVariable("FOLIOMAN_PROBE_OUT"), qApp);
}

} // namespace folioman::kit
