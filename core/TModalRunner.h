#pragma once
// Shows a dialog modally. Tests install a Hook that fills and closes the dialog in place
// of the operator.

#include <QDialog>
#include <functional>

class TModalRunner
{
public:
    using THook = std::function<int(QDialog& Dialog)>;

    static THook& Hook()
    {
        static THook hook;
        return hook;
    }

    static int Execute(QDialog& Dialog) { return Hook() ? Hook()(Dialog) : Dialog.exec(); }
};
