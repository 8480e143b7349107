#include "core/tarnSistem.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Probe
{
    explicit Probe(int& freed, bool fail = false) : FFreed(freed), FFail(fail) {}
    ~Probe() noexcept(false)
    {
        ++FFreed;
        if (FFail)
            throw std::runtime_error("destructor failed");
    }
    int& FFreed;
    bool FFail;
};

// A window that records whether its variable was already cleared when it died.
struct ProbeForm : QWidget
{
    ProbeForm(ProbeForm** var, bool* seenNull) : FVar(var), FSeenNull(seenNull) {}
    ~ProbeForm() override { *FSeenNull = *FVar == nullptr; }
    ProbeForm** FVar;
    bool* FSeenNull;
};

} // namespace

TEST(tarnSistem, FreeAndNilSafe)
{
    int freed = 0;
    Probe* nil = nullptr;
    EXPECT_TRUE(tarnSistem::FreeAndNilSafe(nil));

    Probe* ok = new Probe(freed);
    EXPECT_TRUE(tarnSistem::FreeAndNilSafe(ok));
    EXPECT_EQ(ok, nullptr);
    EXPECT_EQ(freed, 1);

    Probe* bad = new Probe(freed, true);
    EXPECT_FALSE(tarnSistem::FreeAndNilSafe(bad));
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(freed, 2);

    auto owned = std::make_unique<Probe>(freed, true);
    EXPECT_FALSE(tarnSistem::FreeAndNilSafe(owned));
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(freed, 3);
}

TEST(tarnSistem, FormFreeClearsTheVariableFirst)
{
    bool seenNull = false;
    ProbeForm* form = nullptr;
    form = new ProbeForm(&form, &seenNull);
    form->show();
    EXPECT_TRUE(tarnSistem::Form_Free(form));
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(seenNull);

    QWidget* nil = nullptr;
    EXPECT_TRUE(tarnSistem::Form_Free(nil));

    // A child window leaves its parent when freed.
    QWidget parent;
    QPointer<QWidget> child = new QWidget(&parent);
    EXPECT_TRUE(tarnSistem::Form_Free(child));
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(parent.children().isEmpty());
}
