// In-process drag-and-drop payloads. A drag never carries a memory address:
// its MIME data is a token (a random 128-bit value written as 32 hexadecimal
// digits) that this process's registry resolves to the payload while the drag
// runs. A drop whose token does not resolve was not made by this process (or
// its drag has ended) and is refused. GUI thread.
#pragma once

#include <QByteArray>
#include <QVariant>

namespace kivo {

class DragPayloadRegistry {
public:
    // Registers a copy of payload under a fresh token, live until Revoke.
    static QByteArray Issue(const QVariant& payload);
    // The payload of a live token; false (payload untouched) otherwise.
    static bool Resolve(const QByteArray& token, QVariant* payload);
    static void Revoke(const QByteArray& token);
};

// A token live for the scope: issued at construction, revoked at the end.
class ScopedDragPayload {
public:
    explicit ScopedDragPayload(const QVariant& payload) : m_token(DragPayloadRegistry::Issue(payload)) {}
    ~ScopedDragPayload() { DragPayloadRegistry::Revoke(m_token); }
    ScopedDragPayload(const ScopedDragPayload&) = delete;
    ScopedDragPayload& operator=(const ScopedDragPayload&) = delete;
    const QByteArray& token() const { return m_token; }

private:
    QByteArray m_token;
};

}  // namespace kivo
