#include "fmLogon.h"

#include "ButtonEdit.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "Error.h"
#include "IniFile.h"
#include "KitFont.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "PasswordVault.h"
#include "Paths.h"
#include "Process.h"
#include "CommonRoutines.h"
#include "Scramble.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "WaitCursor.h"
#include "ui_fmLogon.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSysInfo>

namespace folioman::client {
using namespace folioman::kit;

using folioman::win::TIniFile;
using namespace folioman::client;

namespace {

const QString KeyAccount = QStringLiteral("帐号");
const QString KeyPassword = QStringLiteral("密码");
const QString KeyRemember = QStringLiteral("记住");
const QString PasswordHint = QStringLiteral("密码");
// Set once the user has been told that this desktop has no keyring to keep passwords in.
const QString KeyNoKeyringTold = QStringLiteral("NoKeyringTold");

// Built on first use, so that no static initialiser can run before it or reset it.
folioman::client::WatcherProbe &installedWatcherProbe()
{
    static folioman::client::WatcherProbe probe;
    return probe;
}

bool settingsFileExists()
{
    return QFileInfo::exists(Globals().SettingsFile);
}

} // namespace

void setShutdownWatcherProbe(WatcherProbe probe)
{
    installedWatcherProbe() = std::move(probe);
}

bool ShutdownWatcherRunning()
{
    const WatcherProbe &probe = installedWatcherProbe();
    if (probe)
        return probe();
    const QString watcher = QStringLiteral("pulsewatch.exe");
    if (folioman::win::ShutdownWatchScopedToHome())
        return !folioman::win::ProcessIdsOfHome(watcher, folioman::win::stateDir()).isEmpty();
    return ProcessRunning(watcher);
}

QString RememberedPassword(const QString &account)
{
    if (account.isEmpty())
        return QString();
    TIniFile ini(Globals().SettingsFile);
    PasswordVault &vault = passwordVault();
    // An older client kept the password scrambled beside the account: take it over once.
    QString old = ini.ReadString(SecAccounts, account, QString());
    if (old.isEmpty() && ini.ReadString(SecSystem, KeyAccount, QString()) == account)
        old = ini.ReadString(SecSystem, KeyPassword, QString());
    if (!old.isEmpty()) {
        const QString password = unscramblePassword(old);
        vault.store(account, password);
        if (ini.ValueExists(SecAccounts, account))
            ini.WriteString(SecAccounts, account, QString());
        if (ini.ReadString(SecSystem, KeyAccount, QString()) == account
            && ini.ValueExists(SecSystem, KeyPassword))
            ini.WriteString(SecSystem, KeyPassword, QString());
        return password;
    }
    return vault.load(account).value_or(QString());
}

TfmLogon::TfmLogon(QWidget *parent)
    : TSkinForm(TSkinForm::BorderIcons(TSkinForm::biSystemMenu), parent),
      m_ui(std::make_unique<Ui::TfmLogon>())
{
    InitClientResources();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("fmLogon"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("卷宗通"));
    setFont(folioman::kit::pointFont(QStringLiteral("宋体"), 9));
    Panel1 = m_ui->Panel1;
    edtUser = m_ui->edtUser;
    editPW = m_ui->editPW;
    CheckBox1 = m_ui->CheckBox1;
    btLogin = m_ui->btLogin;
    ListBox1 = m_ui->ListBox1;
    Label0 = m_ui->Label0;

    // The client area is 334 x 260 below the caption band.
    resize(334 + 4, 260 + titleHeight() + 4);
    setMinimumSize(350, 190);

    const QFont editFont = folioman::kit::pixelFont(QStringLiteral("宋体"), 16);
    auto setUpEdit = [&](TButtonEdit *e, const QString &hint, const QString &picture) {
        e->setHint(hint);
        e->setFont(editFont);
        e->setBorderColor(Globals().SkinDarkColor);
        e->setAttribute(Qt::WA_OpaquePaintEvent, false);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, folioman::kit::toQColor(clCream));
        e->setPalette(pal);
        e->button()->setImageNormal(QImage(QStringLiteral(":/Skin/%1.png").arg(picture)));
        e->button()->setButtonLayout(pbsImageBg);
        e->setButtonWidth(28);
        e->installEventFilter(this);
    };
    setUpEdit(edtUser, QStringLiteral("帐号"), QStringLiteral("drop"));
    setUpEdit(editPW, PasswordHint, QStringLiteral("clear"));
    editPW->setButtonVisible(false);

    btLogin->setCaption(QStringLiteral("登 录"));
    btLogin->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 20));
    btLogin->setHotFontColor(clRed);
    btLogin->setColor(Globals().SkinLightColor);
    btLogin->setHotColor(Globals().SkinHotColor);
    btLogin->setBorderColor(Globals().SkinColor);
    btLogin->setButtonLayout(pbsImageBg);

    ListBox1->ItemHeight = 28;
    ListBox1->setFont(editFont);
    ListBox1->Color = clCream;
    ListBox1->setMouseTracking(true);
    ListBox1->hide();

    Label0->setAutoFillBackground(false);
    QPalette labelPal = Label0->palette();
    labelPal.setColor(QPalette::WindowText, Qt::yellow);
    Label0->setPalette(labelPal);
    Label0->hide();

    SetBaseColor(Globals().SkinColor, true);
    Panel1->installEventFilter(this);
    ListBox1->installEventFilter(this);

    connect(edtUser, &QLineEdit::textChanged, this, &TfmLogon::accountChanged);
    connect(edtUser, &TButtonEdit::buttonClicked, this, &TfmLogon::showAccountList);
    connect(editPW, &QLineEdit::textChanged, this,
            [this](const QString &text) { editPW->setButtonVisible(!text.isEmpty()); });
    connect(editPW, &TButtonEdit::buttonClicked, editPW, &QLineEdit::clear);
    connect(ListBox1, &TLiBox::changed, this, &TfmLogon::pickAccount);
    connect(btLogin, &TPNGButton::clicked, this, &TfmLogon::btLoginClick);

    loadSettings();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmLogon::~TfmLogon() = default;

void TfmLogon::loadSettings()
{
    TIniFile ini(Globals().SettingsFile);
    m_settingsExisted = settingsFileExists();
    if (!m_settingsExisted) {
        WriteFirstRunKeys(ini, false);
        CheckBox1->setChecked(true);
        return;
    }
    ListBox1->addItems(ini.ReadSection(SecAccounts));
    Globals().CurrentVersion = ini.ReadFloat(SecSystem, QStringLiteral("当前版本"), 0);
    CheckBox1->setChecked(ini.ReadBool(SecSystem, KeyRemember, true));
    const QString account = ini.ReadString(SecSystem, KeyAccount, QString());
    {
        // The account's own lookup runs below once, not per character.
        const QSignalBlocker block(edtUser);
        edtUser->setText(account);
    }
    if (CheckBox1->isChecked())
        editPW->setText(RememberedPassword(account));
}

void TfmLogon::accountChanged(const QString &text)
{
    if (text.size() <= 3 || !CheckBox1->isChecked() || !settingsFileExists())
        return;
    // Only a remembered account has a password to fill in.
    const TIniFile ini(Globals().SettingsFile);
    if (ini.ValueExists(SecAccounts, text))
        editPW->setText(RememberedPassword(text));
    else
        editPW->clear();
}

void TfmLogon::showAccountList()
{
    const QRect edit = edtUser->geometry();
    ListBox1->move(edit.left(), edit.bottom() - 1 + 1);
    ListBox1->resize(edit.width(), qMax(1, ListBox1->count()) * ListBox1->ItemHeight + 4);
    ListBox1->raise();
    ListBox1->show();
}

void TfmLogon::pickAccount(int row)
{
    ListBox1->hide();
    if (row < 0 || row >= ListBox1->count())
        return;
    edtUser->setText(ListBox1->item(row)->text());
    editPW->setFocus();
}

void TfmLogon::showCapsState()
{
    if (m_capsLock) {
        Label0->setText(QStringLiteral("当前键盘处于大写状态"));
        Label0->show();
    } else {
        Label0->hide();
    }
}

void TfmLogon::btLoginClick()
{
    if (ShutdownWatcherRunning()) {
        ShowTips(QStringLiteral("稍等一会，上次启动数据库正在退出"), 2500);
        return;
    }
    const QString account = edtUser->text();
    const QString password = editPW->text();
    if (account.isEmpty()) {
        ShowTips(QStringLiteral("请输入用户名!"), 2500);
        edtUser->setFocus();
        return;
    }
    if (password.isEmpty()) {
        ShowTips(QStringLiteral("请输入用户密码!"), 2500);
        editPW->setFocus();
        return;
    }
    Label0->setText(QStringLiteral("正在启动数据库..."));
    Label0->show();
    QPointer<TfmLogon> self(this);
    try {
        {
            folioman::kit::WaitCursor wait;
            cDM->OpenConnection();
        }
        const QString caller = QSysInfo::machineHostName() + QStringLiteral("/folioman");
        // Only the server's plain yes, with an account set, lets the client in.
        if (cDM->Login(caller, account, password) != 1 || Globals().CurrentSob.isEmpty())
            throw folioman::Error(QStringLiteral("帐号或密码无效!"));
    } catch (const folioman::Error &e) {
        if (self)
            folioman::win::ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("档案管理"),
                                          e.text());
        return;
    }
    if (!self)
        return;
    m_accepted = true;
    close();
}

bool TfmLogon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1 && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // The open account list covers only part of the password field: its hint would show
        // half hidden beside the list, so it waits until the list closes.
        editPW->setHint(event->type() == QEvent::Show ? QString() : PasswordHint);
        return TSkinForm::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == edtUser && enter) {
            editPW->setFocus();
            return true;
        }
        if (watched == editPW) {
            if (enter) {
                btLoginClick();
                return true;
            }
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) {
                focusNextChild();
                return true;
            }
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) {
                focusPreviousChild();
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease && watched == editPW) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isLetter() && text.at(0).isUpper() != text.at(0).isLower()) {
            const bool shift = key->modifiers() & Qt::ShiftModifier;
            m_capsLock = text.at(0).isUpper() != shift;
        } else if (key->key() == Qt::Key_CapsLock) {
            m_capsLock = !m_capsLock;
        }
        showCapsState();
    } else if (event->type() == QEvent::FocusIn && watched == editPW) {
        showCapsState();
    } else if (event->type() == QEvent::MouseButtonPress && (watched == edtUser || watched == Panel1)) {
        ListBox1->hide();
    }
    return TSkinForm::eventFilter(watched, event);
}

void TfmLogon::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TSkinForm::keyPressEvent(event);
}

void TfmLogon::showEvent(QShowEvent *event)
{
    TSkinForm::showEvent(event);
    if (!edtUser->text().isEmpty())
        editPW->setFocus();
    else
        edtUser->setFocus();
}

void TfmLogon::closeEvent(QCloseEvent *event)
{
    TSkinForm::closeEvent(event);
    emit finished(m_accepted);
}

void TfmLogon::rememberLogon() const
{
    TIniFile ini(Globals().SettingsFile);
    PasswordVault &vault = passwordVault();
    const bool remember = CheckBox1->isChecked();
    const QString account = edtUser->text();
    ini.WriteBool(SecSystem, KeyRemember, remember);
    if (remember) {
        ini.WriteString(SecSystem, KeyAccount, account);
        // The file keeps the keys, never the password: that goes to the keyring or nowhere.
        ini.WriteString(SecSystem, KeyPassword, QString());
        ini.WriteString(SecAccounts, account, QString());
        if (!vault.store(account, editPW->text()) && !ini.ReadBool(SecSystem, KeyNoKeyringTold, false)) {
            // Without a keyring 记住 keeps the account name only; the user hears why, once.
            ini.WriteBool(SecSystem, KeyNoKeyringTold, true);
            folioman::win::ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("档案管理"),
                                          NoKeyringText);
        }
    } else {
        const QStringList remembered = ini.ReadSection(SecAccounts);
        for (const QString &other : remembered)
            vault.remove(other);
        if (!remembered.contains(account, Qt::CaseInsensitive))
            vault.remove(account);
        ini.DeleteKey(SecSystem, KeyAccount);
        ini.DeleteKey(SecSystem, KeyPassword);
        ini.EraseSection(SecAccounts);
    }
}


bool ExecuteLogon()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fmLogon"))
            return false;
    TfmLogon form;
    form.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&form, &TfmLogon::finished, &loop, [&loop] { loop.quit(); });
    form.show();
    loop.exec();
    if (!form.accepted())
        return false;
    form.rememberLogon();
    return true;
}

} // namespace folioman::client
