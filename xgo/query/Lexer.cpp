/*
 * Turns query text into a token list that ends with an End token. Blanks are skipped, and each
 * token records its byte offset for error messages. Quoted strings, words, numbers, the
 * punctuation ( ) , ; and the comparison operators are recognised; the first unrecognised input
 * stops with an error at its position. Bytes of 0x80 and above count as word characters, so UTF-8
 * names pass through as words without being decoded. equalsKeyword compares a word with a keyword,
 * ignoring ASCII case.
 */
#include "xgo/query/Lexer.h"

namespace xgo::query {
namespace {

// Any byte of 0x80 or above is taken as a letter, so multi-byte UTF-8 sequences stay inside one
// word.
bool isWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isWordChar(unsigned char c) {
    return isWordStart(c) || isDigit(c);
}
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Unlike the binder's fail, this returns nothing; tokenize returns false itself after calling it.
void fail(QueryError& error, int code, size_t position, std::string_view detail = {}) {
    error.code = code;
    error.position = static_cast<int>(position);
    error.message = queryErrorText(code, detail);
}

// Scans a number starting at i; answers the end offset, or 0 when the text at
// i is not a number.
size_t scanNumber(std::string_view text, size_t i) {
    size_t j = i;
    // A sign belongs to the number, so "-5" is one token. A lone "-" gives 0 here and is reported
    // as an unexpected character.
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    size_t digits = 0;
    while (j < text.size() && isDigit(text[j]))
        ++j, ++digits;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && isDigit(text[j]))
            ++j, ++digits;
    }
    // At least one digit is needed before or after the point: "." and "-." are not numbers, while
    // ".5" and "5." are.
    if (digits == 0) return 0;
    // The exponent is taken only when a digit follows it. In "1e" or "1e+" the scan ends after
    // "1", and tokenize then reports "1e" as an invalid number.
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        size_t k = j + 1;
        if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
        if (k < text.size() && isDigit(text[k])) {
            while (k < text.size() && isDigit(text[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

}  // namespace

// Only ASCII letters are folded, so "Foo" equals "fOO", while other bytes, including UTF-8, must
// match exactly.
bool equalsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        unsigned char a = word[i], b = keyword[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool tokenize(std::string_view text, std::vector<Token>& tokens, QueryError& error) {
    // Tokens pushed before an error stay in the list, so callers must check the result.
    tokens.clear();
    size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        Token token;
        token.position = static_cast<int>(i);
        if (i >= text.size()) {
            token.kind = TokenKind::End;
            tokens.push_back(std::move(token));
            return true;
        }
        const unsigned char c = text[i];
        if (c == '"') {
            token.kind = TokenKind::String;
            size_t j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                const char d = text[j];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && j + 1 < text.size() && (text[j + 1] == '"' || text[j + 1] == '\\')) {
                    token.text += text[j + 1];
                    j += 2;
                    continue;
                }
                token.text += d;
                ++j;
            }
            if (!closed) {
                // An unterminated string is reported at its opening quote.
                fail(error, kErrUnterminatedString, i);
                return false;
            }
            i = j + 1;
        } else if (isWordStart(c)) {
            token.kind = TokenKind::Word;
            size_t j = i;
            while (j < text.size() && isWordChar(text[j]))
                ++j;
            token.text = std::string(text.substr(i, j - i));
            i = j;
        } else if (size_t end = scanNumber(text, i); end != 0) {
            token.kind = TokenKind::Number;
            size_t j = end;
            // "12abc" is neither a number nor a name.
            while (j < text.size() && isWordChar(text[j]))
                ++j;
            if (j != end) {
                fail(error, kErrInvalidNumber, i, text.substr(i, j - i));
                return false;
            }
            token.text = std::string(text.substr(i, end - i));
            i = end;
        } else if (c == '(' || c == ')' || c == ',' || c == ';') {
            token.kind = c == '('   ? TokenKind::OpenParen
                         : c == ')' ? TokenKind::CloseParen
                         : c == ',' ? TokenKind::Comma
                                    : TokenKind::Semicolon;
            token.text = std::string(1, static_cast<char>(c));
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            token.kind = TokenKind::Operator;
            size_t len = 1;
            if (i + 1 < text.size()) {
                const char d = text[i + 1];
                // <>, <= and >= are two-character operators, while "=<" lexes as "=" followed by
                // "<".
                if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=')) len = 2;
            }
            token.text = std::string(text.substr(i, len));
            i += len;
        } else {
            std::string shown(1, static_cast<char>(c));
            // Control bytes appear in the message as \xNN, so 0x01 shows as "\x01"; any other byte
            // is shown as it is.
            if (c < 0x20 || c == 0x7f) {
                static const char hex[] = "0123456789ABCDEF";
                shown = std::string("\\x") + hex[c >> 4] + hex[c & 15];
            }
            fail(error, kErrUnexpectedCharacter, i, shown);
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

}  // namespace xgo::query
