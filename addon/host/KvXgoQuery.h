#pragma once
// A host query compiled on a map; the query is freed with the object.
#include <xgo.h>

#include <cstdint>
#include <string>

class CKvXgoQuery {
public:
    CKvXgoQuery(XGOMAP map, const std::wstring& text);
    virtual ~CKvXgoQuery();
    CKvXgoQuery(const CKvXgoQuery&) = delete;
    CKvXgoQuery& operator=(const CKvXgoQuery&) = delete;

    // Compiled: error code 0 and a query handle.
    bool IsCompiled() const { return m_errorCode == 0 && m_query != nullptr; }
    // Runs the query; true when the host answers 1.
    bool Run();
    // The host's text for the compile error; empty when it gives none.
    std::wstring GetErrorText() const;

    long ErrorCode() const { return m_errorCode; }
    long ErrorPosition() const { return m_errorPosition; }

private:
    [[maybe_unused]] uint16_t m_reserved = 0;  // kept at 0
    XGOQUERY m_query = nullptr;
    XGOMAP m_map = nullptr;
    long m_errorCode = 0;
    long m_errorPosition = 0;
};
