#pragma once
// The server's self-update window: what is being fetched and how far it got. A borderless
// tool window, centred, slightly transparent; dragging it anywhere moves it.
#include <QPoint>
#include <QWidget>

#include <memory>

namespace Ui { class TfrWacth; }

namespace folioman::updater {

class TfrWacth : public QWidget
{
    Q_OBJECT
public:
    explicit TfrWacth(QWidget *parent = nullptr);
    ~TfrWacth() override;

    void setTitle(const QString &text);                 // Label1
    void addLine(const QString &line);                  // Memo1
    void setProgress(qint64 maximum, qint64 position);  // ProgressBar1

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrWacth> ui;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace folioman::updater
