#pragma once
// Values shared by the station's web-mode service and the access terminals that post
// to it: the session-id test and the constants of the two ciphers. The stand-in
// terminal in tools/web-terminal uses this header too, so it stays free of Qt and of
// the station's classes. The values must never change: terminals in the field use them.
#include <array>
#include <cstdint>

struct WebProtocol
{
    // Session id: an unsigned 64-bit number, never 0. Its low four bytes L0..L3 (L0 the
    // least significant) are the terminal's own number; its high four bytes H0..H3 are
    // their check: Hk = Lk ^ L((k + 1) mod 4) ^ Session_Mask[k]. Every byte takes part,
    // nothing is left over.
    static constexpr std::array<uint8_t, 4> Session_Mask = {0x3C, 0xA7, 0x5E, 0x91};

    // Key bytes: the key text packed big-endian into 64 bits; byte i of a message is
    // combined with key byte (i mod 8), counted from the least significant one.

    // Reply cipher (station to terminal), after the key: every byte is XORed with
    // Reply_Fixed_Byte and moved one place on; byte 0 is the salt
    // Salt_Min + (milliseconds of the station's clock mod Salt_Span); every byte after
    // the salt is XORed with it; then every byte is moved through Reply_Bits and inverted.
    static constexpr uint8_t Reply_Fixed_Byte = 0xA5;
    static constexpr uint8_t Salt_Min = 0x10;
    static constexpr uint16_t Salt_Span = 0xE0; // salts 0x10 .. 0xEF

    // Bit permutations: bit i of a byte moves to bit X_Bits[i].
    static constexpr std::array<uint8_t, 8> Reply_Bits = {5, 2, 7, 0, 3, 6, 1, 4};
    static constexpr std::array<uint8_t, 8> Request_Bits = {2, 7, 4, 1, 6, 3, 0, 5};

    // Request cipher (terminal to station), as the station undoes it, on hex text (an
    // odd number of digits gets a leading "0"; fewer than Request_Min_Hex characters or
    // a character that is no hex digit gives no data):
    //   1. two digits a byte;
    //   2. every byte through Request_Bits and inverted; the first byte is the salt:
    //      every later byte is XORed with it, and it is dropped;
    //   3. from the second-to-last byte back to the first, byte i ^= byte i + 1;
    //   4. byte i ^= key byte (i mod 8);
    //   5. pairs (0,1), (2,3), ... (a last odd byte stays): the odd-position bits of the
    //      first and the even-position bits of the second change places:
    //      a' = (a & 0x55) | ((b & 0x55) << 1), b' = (b & 0xAA) | ((a & 0xAA) >> 1).
    static constexpr int Request_Min_Hex = 4;

    // Reply lines are joined by CR LF, with none after the last.
    static constexpr const char* Line_Break = "\r\n";

    // Message types.
    static constexpr uint8_t Message_Heartbeat = 2;
    static constexpr uint8_t Message_Passage = 3;
    // Seconds a terminal waits between heartbeats, sent in every heartbeat reply.
    static constexpr int I_Am_Here_Duration = 60;
};
