// libFuzzer target: the web-mode request decipherer and the block and field readers on
// any text, under any key.
#include "sync/TWebAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    uint64_t key = 0;
    std::memcpy(&key, data, 8);
    const QByteArray text(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));
    const TBytes plain = TWebAccess::Decrypt_Request(text, key);
    // a result has one byte less than the hex digits give
    if (!plain.empty() && plain.size() + 1 > size_t(text.size() + 1) / 2)
        std::abort();
    const TBytes sealed = TWebAccess::Encrypt_Reply(plain, key, 0x20);
    if (sealed.size() != plain.size() + 1)
        std::abort();
    TWebAccess w("k", true);
    w.Parse("GET", {{"b", text}}, nullptr);
    w.Parse("POST", {{"b_urlencoded", text}}, nullptr);
    TWebAccess plainReader("", false);
    plainReader.Parse("GET", {{"b", text}}, nullptr);
    plainReader.Parse("POST", {{"Session_Id", text}, {"Log_Time", text}, {"Group_Access_Zones", text},
                               {"Sensors", text}, {"Data_Count", text}, {"Data", text}}, nullptr);
    QString reply;
    plainReader.BuildReply(false, reply);
    return 0;
}
