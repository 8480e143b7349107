// web-terminal: posts heartbeats and passages to a station in web mode, as an access
// terminal would, and prints the replies.

#include "tools/web-terminal/WebTerminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Goes to stdout for --help and to stderr after a bad command line, which ends with status 2
// instead of 1. The defaults quoted in the text are set separately by the initialisers in main, so
// change both together.
const char* kUsage =
    "Usage: web-terminal [options]\n"
    "Posts web-mode messages to the station's HTTP server and prints each reply.\n"
    "\n"
    "  --host ADDRESS     station address (default 127.0.0.1)\n"
    "  --port N           station's web-mode port (default 80)\n"
    "  --source ADDRESS   local address to post from, e.g. 127.0.0.2 (the station knows\n"
    "                     a terminal by it: it must be the IP address of a device)\n"
    "  --key TEXT         web-mode key (at most 8 characters count)\n"
    "  --encrypted        encipher requests and read enciphered replies\n"
    "  --form NAME        short (multipart two-letter parts, default), block (multipart\n"
    "                     part \"b\"), urlblock (\"b_urlencoded\"), long (url-encoded long\n"
    "                     names, never enciphered) or get (GET with \"b\")\n"
    "  --session N        the terminal's number; a valid session id is made from it (default 1)\n"
    "  --session-id N     send this session id as it is\n"
    "  --passage CARD     send a passage of this card instead of a heartbeat\n"
    "  --reader N         reader of the passage (default 1)\n"
    "  --time TEXT        time of the passage, e.g. \"2024-03-05 08:00:00\" (default that)\n"
    "  --event N          panel event of the passage (default 0, access granted)\n"
    "  --field NAME=VALUE add or replace a field by its long name (e.g. Sensors=0,\n"
    "                     Group_Access_Zones=1,7,10,3)\n"
    "  --count N          send the message N times (default 1)\n"
    "  --help             show this text\n"
    "\n"
    "Exit status: 0 when every message got a readable, non-empty reply; 1 otherwise.\n";

} // namespace

// Works in three stages: read all options into locals, build one message from them, then post that
// same message count times. Nothing is sent until the whole command line has been accepted.
int main(int argc, char** argv)
{
    std::string host = "127.0.0.1", source, key, form = "short", time = "2024-03-05 08:00:00";
    int port = 80, reader = 1, event = 0, count = 1;
    uint32_t session = 1;
    std::string sessionId;
    bool encrypted = false, passage = false;
    // Parsed in base 10, so "0012" gives 12. It is used only when --passage set the flag along
    // with it.
    int64_t card = 0;
    std::vector<std::pair<std::string, std::string>> extra;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The following
        // argument is taken whatever it looks like: "--key --encrypted" makes the key
        // "--encrypted" and leaves encryption off. A missing value exits from here, since the
        // lambda can only return a string.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "web-terminal: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--host") host = next();
        else if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--source") source = next();
        else if (a == "--key") key = next();
        else if (a == "--encrypted") encrypted = true;
        else if (a == "--form") form = next();
        else if (a == "--session") session = uint32_t(std::strtoul(next().c_str(), nullptr, 10));
        else if (a == "--session-id") sessionId = next();
        else if (a == "--passage") { passage = true; card = std::strtoll(next().c_str(), nullptr, 10); }
        else if (a == "--reader") reader = std::atoi(next().c_str());
        else if (a == "--time") time = next();
        else if (a == "--event") event = std::atoi(next().c_str());
        else if (a == "--count") count = std::atoi(next().c_str());
        else if (a == "--field") {
            const std::string f = next();
            // Only the first '=' splits, so "A=B=C" gives name "A" and value "B=C". Without one,
            // the whole text becomes the name and the value is empty.
            const size_t eq = f.find('=');
            extra.emplace_back(f.substr(0, eq), eq == std::string::npos ? "" : f.substr(eq + 1));
        } else {
            std::cerr << "web-terminal: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    using WebTerminal::TForm;
    // Has no initial value: each branch below must set it or return, so a new form needs its own
    // branch here.
    TForm f;
    if (form == "short") f = TForm::Short_Keys;
    else if (form == "block") f = TForm::Block_Part;
    else if (form == "urlblock") f = TForm::Url_Block;
    else if (form == "long") f = TForm::Long_Names;
    else if (form == "get") f = TForm::Get_Block;
    else {
        std::cerr << "web-terminal: unknown form " << form << "\n" << kUsage;
        return 2;
    }
    const uint64_t id = WebTerminal::TTerminal::Make_Session_Id(session);
    // Reader, time and event reach only a passage; with a heartbeat those options are accepted but
    // have no effect.
    WebTerminal::TMessage m = passage ? WebTerminal::TMessage::Passage(id, card, reader, time, event)
                                      : WebTerminal::TMessage::Heartbeat(id);
    // Runs before the --field loop, so a --field naming Session_Id is applied after --session-id.
    // Repeated fields are applied in command-line order.
    if (!sessionId.empty())
        m.Set("Session_Id", sessionId);
    for (const auto& [name, value] : extra)
        m.Set(name, value);
    WebTerminal::TTerminal terminal(host, port, source, key, encrypted);
    bool allGood = true;
    // With a count of zero or less the body never runs, and the exit status is 0.
    for (int n = 0; n < count; ++n) {
        const WebTerminal::TReply r = terminal.Post(m, f);
        // A failed post marks the run as failed but does not stop it; the remaining messages are
        // still tried.
        if (!r.Sent) {
            std::cout << "no reply (station not reachable, or the source address cannot be used)\n";
            allGood = false;
            continue;
        }
        std::cout << "HTTP " << r.Status << " " << r.Content_Type << "\n";
        // Readability is tested first, because an unreadable reply is shown from Body and a
        // readable one from Text.
        if (!r.Readable)
            std::cout << "unreadable reply: " << r.Body << "\n";
        else if (r.Text.empty())
            std::cout << "(empty reply: unknown address or refused session id)\n";
        else
            std::cout << r.Text << "\n";
        // One bad reply keeps this false for the rest of the run. The HTTP status is printed but
        // not judged here.
        allGood = allGood && r.Readable && !r.Text.empty();
    }
    return allGood ? 0 : 1;
}
