/*
 * Sends keys to a TTarnDialog and checks whether it stays open, closes, accepts or rejects. The
 * tests either call Form_Kapat and Form_Kapansin on the form or click keys on a focused child, so
 * the dialog's rule is tried together with what its controls want. Windows are shown and waited
 * for before focus is set, because keyboard focus needs an active window. The test controls differ
 * over Esc: one reports it as in use through TEscapeKeyUser, another accepts whatever key it gets.
 */
#include "core/TTarnDialog.h"
#include "platform/TEscapeKeyUser.h"
#include "tests/support/TTestWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A control that holds Esc while its editor is open, as a grid with a cell editor does.
class TEditorHolder : public QLineEdit, public TEscapeKeyUser {
public:
    using QLineEdit::QLineEdit;
    bool Editing = false;
    bool PassesEsc = false;  // lets the key on to the window although editing
    bool EscapeKeyInUse() const override { return Editing; }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Closing the editor clears Editing, so the next Esc finds the key no longer in use and
        // belongs to the dialog.
        if (Editing && !PassesEsc && e->key() == Qt::Key_Escape) {
            Editing = false;  // the editor closes itself
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Form is the parent of the controls and deletes them, so the raw pointers last as long as it
// does. The click handler captures this, so the object must stay where it was built.
struct Dialog {
    TTarnDialog Form;
    QWidget* Inner;  // controls nest in panels
    TEditorHolder* Editor;
    QComboBox* Combo;
    QPushButton* Ok;
    int Clicked = 0;
    Dialog()
    {
        auto* layout = new QVBoxLayout(&Form);
        Inner = new QWidget(&Form);
        auto* innerLayout = new QVBoxLayout(Inner);
        Editor = new TEditorHolder(Inner);
        innerLayout->addWidget(Editor);
        Combo = new QComboBox(&Form);
        Combo->addItems({"a", "b", "c"});
        Ok = new QPushButton("Tamam", &Form);
        Ok->setDefault(true);
        QObject::connect(Ok, &QPushButton::clicked, [this] { ++Clicked; });
        layout->addWidget(Inner);
        layout->addWidget(Combo);
        layout->addWidget(Ok);
    }
    bool Show()
    {
        Form.show();
        return QTest::qWaitForWindowActive(&Form);
    }
};
}  // namespace

TEST(TTarnDialog, OnlyEscClosesThroughFormKapat)
{
    // 27 is Esc, 26 and 28 are its neighbours and 13 is Enter. A new dialog for each key keeps one
    // result from hiding another.
    for (int key : {13, 0, 26, 28, int('X')}) {
        Dialog d;
        ASSERT_TRUE(d.Show());
        TTarnDialog::Form_Kapat(&d.Form, key);
        EXPECT_TRUE(d.Form.isVisible()) << key;
    }
    Dialog d;
    ASSERT_TRUE(d.Show());
    // Hiding alone would not emit rejected, so the count shows that the form closed as a cancelled
    // dialog.
    QSignalSpy rejected(&d.Form, &QDialog::rejected);
    TTarnDialog::Form_Kapat(&d.Form, 27);
    EXPECT_FALSE(d.Form.isVisible());
    EXPECT_EQ(rejected.count(), 1);
}

TEST(TTarnDialog, OpenEditorTakesTheFirstEsc)
{
    Dialog d;
    ASSERT_TRUE(d.Show());
    ASSERT_TRUE(TTestWindow::Focus(d.Editor));
    d.Editor->Editing = true;
    // The editor sits inside a panel, so the answer must not depend on it being a direct child of
    // the form.
    EXPECT_FALSE(TTarnDialog::Form_Kapansin(&d.Form));
    // Esc that reaches the window while the editor is open does not close it.
    d.Editor->PassesEsc = true;
    // Three Esc keys follow: one passed on while Editing stays true, one that ends the editing,
    // and one that closes the form.
    QTest::keyClick(d.Editor, Qt::Key_Escape);
    EXPECT_TRUE(d.Form.isVisible());
    d.Editor->PassesEsc = false;
    QTest::keyClick(d.Editor, Qt::Key_Escape);
    EXPECT_TRUE(d.Form.isVisible());
    EXPECT_FALSE(d.Editor->Editing);
    QTest::keyClick(d.Editor, Qt::Key_Escape);
    EXPECT_FALSE(d.Form.isVisible());
}

TEST(TTarnDialog, DroppedDownListTakesTheFirstEsc)
{
    Dialog d;
    ASSERT_TRUE(d.Show());
    ASSERT_TRUE(TTestWindow::Focus(d.Combo));
    d.Combo->showPopup();
    QWidget* popup = d.Combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    EXPECT_FALSE(TTarnDialog::Form_Kapansin(&d.Form));
    // Esc typed while the list is down reaches the dialog's own rule too.
    TTarnDialog::Form_Kapat(&d.Form, 27);
    EXPECT_TRUE(d.Form.isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    // The list may take a moment to disappear, and the last Esc must not be sent while it is still
    // down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_TRUE(d.Form.isVisible());
    QTest::keyClick(d.Combo, Qt::Key_Escape);
    EXPECT_FALSE(d.Form.isVisible());
}

TEST(TTarnDialog, EnterConfirmsUnlessAnEditorNeedsIt)
{
    Dialog d;
    ASSERT_TRUE(d.Show());
    ASSERT_TRUE(TTestWindow::Focus(d.Editor));
    d.Editor->Editing = true;
    QTest::keyClick(d.Editor, Qt::Key_Return);
    EXPECT_EQ(d.Clicked, 0);
    d.Editor->Editing = false;
    QTest::keyClick(d.Editor, Qt::Key_Return);
    EXPECT_EQ(d.Clicked, 1);

    // Without a default button Enter accepts the dialog.
    TTarnDialog plain;
    auto* edit = new QLineEdit(&plain);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    ASSERT_TRUE(TTestWindow::Focus(edit));
    QSignalSpy accepted(&plain, &QDialog::accepted);
    // Key_Enter with the keypad modifier is the numeric pad's key, which Qt keeps apart from the
    // Key_Return used above.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(plain.isVisible());
}

namespace {
// An edit that keeps every key for itself, Esc included.
class TEscSwallower : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int Escapes = 0;
    void keyPressEvent(QKeyEvent* e) override
    {
        Escapes += e->key() == Qt::Key_Escape;
        e->accept();
    }
};
// A dialog that offers no cancelling.
class TNoCancelDialog : public TTarnDialog {
protected:
    bool EscapeCloses() const override { return false; }
};
}  // namespace

TEST(TTarnDialog, EscIsSeenBeforeTheFocusedControl)
{
    TTarnDialog d;
    auto* edit = new TEscSwallower(&d);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_TRUE(TTestWindow::Focus(edit));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    // No Esc counted while the dialog did close means the dialog acted before the focused edit got
    // the key.
    EXPECT_EQ(edit->Escapes, 0);

    // A dialog that cannot be cancelled lets the control have the key.
    TNoCancelDialog fixed;
    auto* inner = new TEscSwallower(&fixed);
    auto* plain = new QLineEdit(&fixed);
    fixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixed));
    ASSERT_TRUE(TTestWindow::Focus(inner));
    QTest::keyClick(inner, Qt::Key_Escape);
    EXPECT_EQ(inner->Escapes, 1);
    ASSERT_TRUE(TTestWindow::Focus(plain));
    // A plain line edit has no use for Esc, so this also covers QDialog's own habit of rejecting
    // on that key.
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_TRUE(fixed.isVisible());
}
