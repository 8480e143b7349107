// Any bytes a panel may send: the receive-buffer rules, the judging of a reply
// and the cipher's receiver must neither crash nor read past the input.
#include "panel/TPHaberlesme.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    static TPHaberlesme* link = new TPHaberlesme;
    const uint8_t mode = data[0];
    uint64_t key = 0;
    for (int i = 1; i <= 8; ++i)
        key = (key << 8) | data[i];
    const uint8_t command = data[9];
    TBytes rest(data + 10, data + size);

    if (mode & 1) {
        TPHaberlesme::Decrypt_Payload(rest, key);
        return 0;
    }
    using A = TPHaberlesme::TAkis;
    A::Tum_Veriler_Geldi(rest);
    A::Gelecek_Miktar(rest);
    link->Options.Crypto_Enabled = (mode & 2) != 0;
    link->Options.Password = key;
    link->FYanit = rest;
    link->Yanit_Islemleri(command, (mode & 4) != 0, true);
    if (link->FYanit_Verisi.size() > rest.size())
        __builtin_trap();
    A::En_Bastaki_Gecersiz_Baytlari_Sil(rest);
    return 0;
}
