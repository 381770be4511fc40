// Splits a query text into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xgo/query/QueryErrors.h"

namespace xgo::query {

enum class TokenKind { Word, String, Number, Operator, OpenParen, CloseParen, Comma, Semicolon, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // words and operators as written; strings unescaped
    int position = 0;  // byte offset of the token's first character
};

// Tokenizes the whole text; the last token is End (positioned at the text's
// length). Answers false and fills `error` on an unterminated string or a
// character that starts no token.
bool tokenize(std::string_view text, std::vector<Token>& tokens, QueryError& error);

// ASCII case-insensitive comparison, for keywords.
bool equalsKeyword(std::string_view word, std::string_view keyword);

}  // namespace xgo::query
