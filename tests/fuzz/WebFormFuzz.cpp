// libFuzzer target: the web-mode multipart reader on any body, and a whole request
// read from it, plain and enciphered.
#include "sync/TTarnHTTPFormData.h"
#include "sync/TWebAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const TTarnHTTPFormData form(body);
    for (const TTarnHTTPFormData::TPart& p : form.Parts()) {
        // every part lies inside the body
        if (p.Name.size() + p.Value.size() > body.size())
            std::abort();
        (void)form.Value(p.Name);
    }
    for (bool encrypted : {false, true}) {
        TWebAccess w("fuzzkey", encrypted);
        w.Parse("POST", {{"x", body}}, &body);
        (void)w.CheckSessionId(TWebAccess::Session_Number(w.Http_Params.Session_Id));
    }
    return 0;
}
