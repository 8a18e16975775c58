#pragma once
// The browser host of the client's embedded pages. The host's answers to the browser are
// events: a handler that is set decides, without one the browser's own behaviour holds.
//
// window.external: a page sees the object given to setExternal() through a web channel and
// the page script "qrc:/browser/external.js". The object is offered to the suite's own pages
// only: while an external is set, the view does not leave qrc: pages, so remote content never
// gets a handle on the client.
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebChannel;

namespace folioman::client {

class TIDispatchProxy;

class TLumWebBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit TLumWebBrowser(QWidget *parent = nullptr);
    ~TLumWebBrowser() override;

    // Run before the QApplication is created. The browser's sandbox cannot run as root, so it
    // is switched off then, and only then.
    static void prepareProcess();

    // Publishes object (its Q_INVOKABLE methods, names without case) as window.external of
    // the pages shown from now on. nullptr withdraws it.
    void setExternal(QObject *object);
    QObject *external() const { return m_external; }

    // The page's alert() and confirm() boxes: answer true for OK. Without a handler the
    // browser shows its own.
    enum class MessageKind { Alert, Confirm };
    std::function<bool(MessageKind kind, const QString &text)> OnShowMessage;
    // A key pressed in the page: answer true when handled (the page does not see it).
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnTranslateAccelerator;
    // The context menu: answer true when handled. Without a handler the browser's own menu.
    std::function<bool(const QPoint &globalPos)> OnShowContextMenu;
    // The page's status text (the address under the pointer).
    std::function<void(const QString &text)> OnStatusTextChange;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Page;
    friend class Page;
    void watchRenderWidget();

    Page *m_page;
    QWebChannel *m_channel = nullptr;
    TIDispatchProxy *m_proxy = nullptr;
    QPointer<QObject> m_external;
    QPointer<QWidget> m_renderWidget;
};

} // namespace folioman::client
