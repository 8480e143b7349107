#pragma once
// System helpers. Safe release: the variable is cleared before the object is freed,
// and an error its destructor throws (a destructor declared noexcept(false)) never
// reaches the caller: the result is then false, the variable null all the same.

#include <QPointer>
#include <QWidget>

#include <concepts>
#include <memory>

class tarnSistem
{
public:
    tarnSistem() = delete;

    // Any thread, for objects the thread owns.
    template <class T>
    static bool FreeAndNilSafe(T*& Obj)
    {
        T* p = Obj;
        Obj = nullptr;
        return deleteSafe(p);
    }

    template <class T>
    static bool FreeAndNilSafe(std::unique_ptr<T>& Obj)
    {
        return deleteSafe(Obj.release());
    }

    // Windows belong to the main thread.
    template <std::derived_from<QWidget> T>
    static bool Form_Free(T*& AForm)
    {
        return FreeAndNilSafe(AForm);
    }

    template <std::derived_from<QWidget> T>
    static bool Form_Free(QPointer<T>& AForm)
    {
        T* p = AForm.data();
        AForm.clear();
        return deleteSafe(p);
    }

private:
    template <class T>
    static bool deleteSafe(T* p)
    {
        try {
            delete p;
        } catch (...) {
            return false;
        }
        return true;
    }
};
