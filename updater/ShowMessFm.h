#pragma once
// The progress window of an update run: the version, the manifest and file addresses, one line
// per file step and two bars (files, bytes of the current download). A tool window without
// border icons, centred on the screen; the engine owns and frees it.
#include <QWidget>

#include <memory>

namespace Ui { class TShowMess; }

namespace folioman::updater {

class TShowMess : public QWidget
{
    Q_OBJECT
public:
    explicit TShowMess(QWidget *parent = nullptr);
    ~TShowMess() override;

    void setVersion(const QString &version);                   // Label4: "Ver:" + version
    void setAddresses(const QString &manifest, const QString &files); // Label2, Label3
    void addStep(const QString &line);                         // Memo1, scrolled to the end
    void setFileProgress(int maximum, int position);           // ProgressBar1
    void setByteProgress(qint64 maximum, qint64 position);     // ProgressBar2

private:
    std::unique_ptr<Ui::TShowMess> ui;
};

} // namespace folioman::updater
