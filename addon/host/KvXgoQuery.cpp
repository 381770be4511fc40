/*
 * Compiles a query text on a map through the host after converting it to the 8-bit code page, and
 * keeps the handle with the compile error code and position. Run executes that handle, and
 * GetErrorText asks the host for the stored error's message.
 */
#include "addon/host/KvXgoQuery.h"

#include "platform/codepage/CodePage.h"

#include <cstring>

CKvXgoQuery::CKvXgoQuery(XGOMAP map, const std::wstring& text) : m_map(map) {
    const std::string narrow = plat::toAnsi(text);
    m_query = XgoCompileQuery(map, narrow.c_str(), &m_errorCode, &m_errorPosition);
    if (!m_query && m_errorCode == 0) m_errorCode = -1;  // refused without a code (no map): never "compiled"
}

CKvXgoQuery::~CKvXgoQuery() {
    if (m_query) XgoFreeQuery(m_query);
}

bool CKvXgoQuery::Run() {
    return m_query && XgoRunQuery(m_map, m_query) == 1;
}

std::wstring CKvXgoQuery::GetErrorText() const {
    // The first call, with no buffer, asks for the size. The second fills the buffer, and the text
    // is then cut at its first terminator.
    const long size = XgoGetQueryError(m_errorCode, m_errorPosition, nullptr, 0);
    if (size <= 0) return {};
    std::string buffer(static_cast<size_t>(size), '\0');
    XgoGetQueryError(m_errorCode, m_errorPosition, buffer.data(), size);
    buffer.resize(std::strlen(buffer.c_str()));
    return plat::fromAnsi(buffer);
}
