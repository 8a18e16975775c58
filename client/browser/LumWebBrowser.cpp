#include "LumWebBrowser.h"

#include "IDispatchProxy.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <unistd.h>

static void initBrowserResources()
{
    // The pages and scripts live in this static library; its resources need registering.
    Q_INIT_RESOURCE(browser);
}

namespace folioman::client {

namespace {

const QString ScriptName = QStringLiteral("folioman-external");

QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool isOwnPage(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("about") || scheme == QLatin1String("data");
}

} // namespace

class TLumWebBrowser::Page : public QWebEnginePage
{
public:
    Page(TLumWebBrowser *host) : QWebEnginePage(host), m_host(host) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // A page that holds the client's object stays among the suite's own pages.
        if (m_host->m_external && !isOwnPage(url))
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (m_host->OnShowMessage)
            m_host->OnShowMessage(MessageKind::Alert, msg);
        else
            QWebEnginePage::javaScriptAlert(origin, msg);
    }

    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        if (m_host->OnShowMessage)
            return m_host->OnShowMessage(MessageKind::Confirm, msg);
        return QWebEnginePage::javaScriptConfirm(origin, msg);
    }

private:
    TLumWebBrowser *m_host;
};

TLumWebBrowser::TLumWebBrowser(QWidget *parent) : QWebEngineView(parent), m_page(new Page(this))
{
    initBrowserResources();
    setPage(m_page);
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &url) {
        if (OnStatusTextChange)
            OnStatusTextChange(url);
    });
    // The widget that receives the keys is created with the first page.
    connect(m_page, &QWebEnginePage::loadStarted, this, &TLumWebBrowser::watchRenderWidget);
    connect(m_page, &QWebEnginePage::loadFinished, this, &TLumWebBrowser::watchRenderWidget);
    watchRenderWidget();
}

TLumWebBrowser::~TLumWebBrowser() = default;

void TLumWebBrowser::prepareProcess()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void TLumWebBrowser::setExternal(QObject *object)
{
    m_external = object;
    auto &scripts = m_page->scripts();
    for (const QWebEngineScript &s : scripts.find(ScriptName))
        scripts.remove(s);
    m_page->setWebChannel(nullptr);
    delete m_channel;
    m_channel = nullptr;
    m_proxy = nullptr;
    if (!object)
        return;

    m_channel = new QWebChannel(this);
    m_proxy = new TIDispatchProxy(object, m_channel);
    m_channel->registerObject(QStringLiteral("external"), m_proxy);
    m_page->setWebChannel(m_channel);

    QWebEngineScript script;
    script.setName(ScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
                         + QLatin1Char('\n') + resourceText(QStringLiteral(":/browser/external.js")));
    scripts.insert(script);
}

void TLumWebBrowser::watchRenderWidget()
{
    QWidget *w = focusProxy();
    if (!w || w == m_renderWidget)
        return;
    m_renderWidget = w;
    w->installEventFilter(this);
}

bool TLumWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_renderWidget && OnTranslateAccelerator
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (OnTranslateAccelerator(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void TLumWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    if (OnShowContextMenu && OnShowContextMenu(event->globalPos())) {
        event->accept();
        return;
    }
    QWebEngineView::contextMenuEvent(event);
}

} // namespace folioman::client
