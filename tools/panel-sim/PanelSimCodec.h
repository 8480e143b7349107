#pragma once
// The stand-in panel's own byte codecs: frames, the payload cipher as a panel
// runs it (undo requests, build replies), key from text.
#include <QByteArray>
#include <QString>
#include <cstdint>

class PanelSimCodec
{
public:
    static void PutBE(QByteArray& out, uint64_t value, int size);
    static uint64_t GetBE(const QByteArray& in, int pos, int size);
    static uint8_t Sum8(const QByteArray& bytes, int count);
    static uint32_t Sum32(const QByteArray& bytes);

    static QByteArray Frame(uint8_t code, uint16_t device, const QByteArray& data, uint16_t reserved = 0);

    // Undoes the station's request cipher; false (out untouched) when the
    // bytes are not an enciphered payload under this key.
    static bool OpenRequest(const QByteArray& payload, uint64_t key, QByteArray& out);
    // Wraps plain reply data the way the station's receiver undoes it.
    static QByteArray SealReply(const QByteArray& plain, uint64_t key, uint8_t salt, uint32_t unchecked);
    // Builds a request payload the way the station's sender does (for tests of the station's receiver side of the panel).
    static QByteArray SealRequest(const QByteArray& plain, uint64_t key, uint8_t salt);
    static bool OpenReply(const QByteArray& data, uint64_t key, QByteArray& out);

    static uint64_t KeyFromText(const QString& text);
};
