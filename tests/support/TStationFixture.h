#pragma once
// The station on the test database, for window tests: the model container with an
// administrator logged in, the station folder in a temporary directory, on demand the
// device workers with the station's executors, simulated panels on loopback TCP and a
// real main window shown off screen. Used with PORTAVO_DB_TEST_SUITE like DbFixture.

#include "app/TFormMain.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TFormBackupDelete.h"
#include "core/TThreadSanitizer.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "sync/TDeviceCommandExecutors.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceThreads.h"
#include "sync/TDeviceWait.h"
#include "sync/TSynchronizeCycle.h"
#include "tests/model/ModelDbTest.h"
#include "tests/support/TTestWindow.h"
#include "tools/panel-sim/PanelSim.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TStationFixture : public ModelDbTest
{
protected:
    using TUserInfo = TProgramUser::TUserInfo;

    // Failure bound of the waits only; a passing test never waits it out.
    static constexpr int64_t Wait_Bound = 60000;

    // Under the thread sanitizer windows are never painted: Qt paints in pool threads of
    // its own uninstrumented code, which the sanitizer cannot follow.
#if defined(PORTAVO_THREAD_SANITIZER)
    static constexpr bool Painted = false;
#else
    static constexpr bool Painted = true;
#endif

    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        qputenv("PORTAVO_HOME", FHome.path().toUtf8());
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Container = TMainClass::Create(&Test->Info);
        ASSERT_TRUE(Container);
        MainClass = Container.get();
        MainClass->Operator().User_Type = 0; // administrator
    }

    void TearDown() override
    {
        Before_Teardown();
        // Workers end first: their after-command calls reach the windows.
        if (DeviceThreads && FOwn_Workers) {
            EXPECT_TRUE(DeviceThreads->Shutdown(Wait_Bound));
            delete DeviceThreads;
            DeviceThreads = nullptr;
        }
        if (FOwn_Workers) {
            TDeviceCommandExecutors::Unregister();
            if (FWith_Cycle)
                TDeviceCommandProccess::Set_Executor(1, {});
        }
        Form.reset();
        TFormBackupDelete::Is_Working() = nullptr;
        TFormBackupDelete::Is_DB_Monitoring() = nullptr;
        Sims.clear();
        MainClass = nullptr;
        Container.reset();
        DbFixture::TearDown();
        qunsetenv("PORTAVO_HOME");
    }

    // What a test must free before the main window goes (windows that are not its children).
    virtual void Before_Teardown() {}

    // An operator with the given rights; Admin gives an administrator.
    void Login(const TUserInfo& Rights, bool Admin = false)
    {
        MainClass->Operator().User_Type = Admin ? 0 : 1;
        MainClass->Operator().UserInfo() = Rights;
    }

    // An operator with only the rights named, each on or off as given.
    void Login_With(std::initializer_list<std::pair<bool TUserInfo::*, bool>> Rights)
    {
        TUserInfo r;
        r.Set_All(false);
        for (const auto& [right, on] : Rights)
            r.*right = on;
        Login(r);
    }

    // Device workers and the station's executors over the test database; With_Cycle adds
    // the polling cycle's executor.
    void Start_Device_Workers(bool With_Cycle = false)
    {
        ASSERT_EQ(DeviceThreads, nullptr);
        DeviceThreads = new TDeviceThreads;
        FOwn_Workers = true;
        FWith_Cycle = With_Cycle;
        if (With_Cycle)
            TSynchronizeCycle::Register(*MainClass);
        TDeviceCommandExecutors::Register(&MainClass->Database(), &MainClass->Devices());
    }

    // The main window, made on first call and not yet shown: pages set into it before
    // Show_Main are embedded at its first showing.
    TFormMain& Main()
    {
        if (!Form) {
            Form = std::make_unique<TFormMain>();
            Form->resize(1366, 738);
        }
        return *Form;
    }
    // Shows the main window off screen (only embeds its pages when windows are not painted).
    void Show_Main()
    {
        TFormMain& f = Main();
        if (Painted) {
            f.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
            f.activateWindow();
        } else {
            f.Embed_Pages();
        }
        TTestWindow::Pump();
    }

    // The main window shown with Page as its page of that kind, the page chosen.
    void Open_Page(TFormMain::TPageKind Kind, TBaseMenuForm* Page)
    {
        TFormMain& f = Main();
        f.Pages[Kind] = Page;
        Show_Main();
        ASSERT_TRUE(f.Sayfa_Goster(Kind));
        TTestWindow::Pump();
    }

    // A simulated panel listening on a loopback port, of a model the station knows.
    PanelSim& Sim(uint32_t Model_Byte = 132)
    {
        Sims.push_back(std::make_unique<PanelSim>(1002));
        PanelSim& s = *Sims.back();
        EXPECT_TRUE(s.ListenTcp());
        PanelSimFacts f = s.Facts();
        f.Device_Model = Model_Byte;
        s.SetFacts(f);
        return s;
    }

    // A device stored in table Devices; More sets further fields before the save.
    void Seed_Device(const QString& Name, const QString& IP, int Port = 5000,
                     const std::function<void(TDevice&)>& More = {})
    {
        TDevicesMan man(&MainClass->Database());
        TDevice d;
        d.Device_Name = Name;
        d.IP_Addr = IP;
        d.Port = Port;
        d.Device_Num = 1;
        if (More)
            More(d);
        ASSERT_TRUE(man.Save_Device(d));
    }

    // A device as table Devices holds it; an empty one, and a failure, when none has that name.
    std::unique_ptr<TDevice> Stored_Device(const QString& Name)
    {
        TDevicesMan man(&MainClass->Database());
        man.Load_Devices(nullptr, 0);
        auto d = std::make_unique<TDevice>();
        for (int i = 0; i < man.Devices.Count(); ++i)
            if (man.Devices[i]->Device_Name == Name) {
                d->Assign(*man.Devices[i]);
                return d;
            }
        ADD_FAILURE() << Name.toStdString();
        return d;
    }

    // Typed text, Turkish letters included (QTest's own typing knows ASCII only).
    static void Type(QWidget* W, const QString& Text)
    {
        for (QChar c : Text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(W, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(W, &release);
        }
    }

    // An edit's text replaced by typing, as the operator does.
    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(Edit));
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
        Type(Edit, Text);
        TTestWindow::Pump();
    }

    // ---- driving a page's tree as the operator does

    static TTreeNode* Node_Named(TTarnTreeView* Tree, const QString& Name)
    {
        TTreeNode* found = nullptr;
        Tree->Items().ForEach([&](TTreeNode* t) {
            if (!found && t->Text == Name)
                found = t;
        });
        return found;
    }
    // N selected in a focused Tree of the main window.
    void Select(TTarnTreeView* Tree, TTreeNode* N)
    {
        ASSERT_TRUE(N);
        // a dialog shown meanwhile took the activation
        if (Form && !Form->isActiveWindow()) {
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        }
        ASSERT_TRUE(TTestWindow::Focus(Tree));
        Tree->Select(N);
        TTestWindow::Pump();
    }
    // A key pressed in whatever has the focus.
    static void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), K, M);
        TTestWindow::Pump();
    }
    // Latin-1 characters pressed as keys, one by one, on whatever has the focus.
    static void Key_Clicks(const QString& Text)
    {
        for (QChar c : Text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            TTestWindow::Pump();
        }
    }
    // A left click in the middle of W, or at At.
    static void Click(QWidget* W, QPoint At = {})
    {
        QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, At);
        TTestWindow::Pump();
    }
    // A click near the left edge of W, where a check box has its box.
    static void Click_Left(QWidget* W) { Click(W, QPoint(6, W->height() / 2)); }
    // The middle of a grid's cell, the grid scrolled to its column when that is out of view.
    static QPoint Cell_Point(TTarnGrid* Grid, int Col, int Row)
    {
        const QRect cell = Grid->CellRect(Col, Row);
        if (cell.isEmpty() || cell.right() > Grid->viewport()->width()) {
            Grid->SetLeftCol(Col);
            TTestWindow::Pump();
        }
        return Grid->CellRect(Col, Row).center();
    }
    static void Click_Cell(TTarnGrid* Grid, int Col, int Row) { Click(Grid->viewport(), Cell_Point(Grid, Col, Row)); }
    // The text editor of the current row's cell in column Col opened with F2, Text typed
    // over its content and Enter pressed.
    static void Edit_Grid_Cell(TTarnGrid* Grid, int Col, const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(Grid));
        Grid->SetCol(Col);
        Key(Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(Grid->GridColumns()[Col].Properties.CellProperties.Control());
        ASSERT_TRUE(edit && edit->isVisible()) << Col;
        edit->selectAll();
        Type(edit, Text);
        Key(Qt::Key_Return);
    }
    static void Double_Click_Cell(TTarnGrid* Grid, int Col, int Row)
    {
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Cell_Point(Grid, Col, Row));
        TTestWindow::Pump();
    }
    // The item of a menu by its text.
    static QAction* Item_Of(QMenu* Menu, const QString& Text)
    {
        for (QAction* a : Menu->actions())
            if (a->text() == Text)
                return a;
        ADD_FAILURE() << Text.toStdString();
        return nullptr;
    }
    // A menu item chosen once Update has set the menu up as its showing does.
    static void Choose(QAction* Item, const std::function<void()>& Update = {})
    {
        if (Update)
            Update();
        Item->trigger();
        TTestWindow::Pump();
    }
    // Characters typed one by one into whatever has the focus (an editor opens on the first).
    static void Type_Keys(const QString& Text)
    {
        for (QChar c : Text) {
            Type(QApplication::focusWidget(), QString(c));
            TTestWindow::Pump();
        }
    }
    // The open label editor of Tree takes Text and Enter.
    static void Finish_Edit(TTarnTreeView* Tree, const QString& Text)
    {
        ASSERT_TRUE(Tree->IsEditing());
        Tree->Editor()->clear();
        Type(Tree->Editor(), Text);
        QTest::keyClick(Tree->Editor(), Qt::Key_Return);
        TTestWindow::Pump();
    }

    // Waits with events running, so workers' calls to the main thread are served. Workers'
    // ends, the panel sims and the main thread's own events wake the wait; the tick is
    // only for what changes unseen.
    static bool Eventually(const std::function<bool()>& Done, int64_t TimeOut = Wait_Bound)
    {
        return TDeviceWait::Until(Done, TimeOut, 10);
    }

    std::unique_ptr<TMainClass> Container;
    std::unique_ptr<TFormMain> Form;
    std::vector<std::unique_ptr<PanelSim>> Sims;

private:
    QTemporaryDir FHome;
    bool FOwn_Workers = false;
    bool FWith_Cycle = false;
};
