/*
 * Turns the token list from tokenize() into an unbound Query tree by recursive descent.
 * parseQuery() tokenizes first, then hands the tokens to a one-shot Parser whose cursor pos_ only
 * moves forward and stops on the final End token. Every parse method signals failure by returning
 * false or null after fail() has filled the caller's QueryError, and callers only pass that
 * failure upward, so the first error found is the one reported. Expressions go parseOr →
 * parseChain → parseAnd → parseUnary → parseTerm, and only Not and parentheses count against
 * kMaxDepth.
 */
#include "xgo/query/Parser.h"

#include <vector>

#include "xgo/query/Lexer.h"

namespace xgo::query {
namespace {

// Bounds the recursion of nested parentheses and Not, so that no text can
// exhaust the stack (parser and evaluator alike).
constexpr int kMaxDepth = 64;

// Consumes its own copy of the tokens and writes errors into the caller's QueryError, which must
// outlive it; parse() is meant to be called once.
class Parser {
public:
    Parser(std::vector<Token> tokens, QueryError& error) : tokens_(std::move(tokens)), error_(error) {}

    std::unique_ptr<Query> parse() {
        // Empty or blank text tokenizes to End alone, so the error points at End's offset, the
        // text's length.
        if (peek().kind == TokenKind::End) return fail(kErrEmptyQuery, peek());
        if (!isWord("Select")) return fail(kErrExpectedSelect, peek());
        next();
        if (!isWord("From")) return fail(kErrExpectedFrom, peek());
        next();
        auto query = std::make_unique<Query>();
        // A type name may be bare or quoted, so even a keyword such as Where is taken as the name
        // here.
        if (!parseName(query->typeName, query->typePosition)) return nullptr;
        if (peek().kind != TokenKind::Comma) return fail(kErrExpectedComma, peek());
        next();
        if (!parseName(query->subtypeName, query->subtypePosition)) return nullptr;

        bool seenWhere = false, seenOptions = false, seenTopo = false;
        // A word that names no clause ends the loop and is then reported as trailing text.
        while (peek().kind == TokenKind::Word) {
            const Token& word = peek();
            bool* seen = isWord("Where")     ? &seenWhere
                         : isWord("Options") ? &seenOptions
                         : isWord("Topo")    ? &seenTopo
                                             : nullptr;
            if (!seen) break;
            // The duplicate is reported at its second occurrence, with the keyword as written,
            // such as "WHERE".
            if (*seen) return fail(kErrDuplicateClause, word, word.text);
            *seen = true;
            next();
            // The parser is picked by comparing the address in `seen` with each flag's address.
            bool ok = &seenWhere == seen     ? parseWhere(*query)
                      : &seenOptions == seen ? parseOptions(*query)
                                             : parseTopo(*query);
            if (!ok) return nullptr;
        }
        // Only one semicolon is accepted, so "…;;" fails as trailing text at the second one.
        if (peek().kind == TokenKind::Semicolon) next();
        if (peek().kind != TokenKind::End) return fail(kErrTrailingText, peek(), peek().text);
        return query;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    void next() {
        // tokenize() always ends the list with End, so tokens_ is never empty. Holding on the last
        // token lets peek() keep answering End however often next() is called.
        if (pos_ + 1 < tokens_.size()) ++pos_;
    }
    bool isWord(std::string_view keyword) const {
        return peek().kind == TokenKind::Word && equalsKeyword(peek().text, keyword);
    }

    // Returns nullptr_t so that methods returning unique_ptr can write `return fail(...)`; bool
    // methods call it and then return false.
    std::nullptr_t fail(int code, const Token& at, std::string_view detail = {}) {
        error_.code = code;
        error_.position = at.position;
        error_.message = queryErrorText(code, detail);
        return nullptr;
    }

    // Consumes the token only on a match; on a mismatch the cursor stays put and the error points
    // at the unexpected token.
    bool expect(TokenKind kind, int code) {
        if (peek().kind != kind) {
            fail(code, peek());
            return false;
        }
        next();
        return true;
    }

    bool parseName(std::string& name, int& position) {
        if (peek().kind != TokenKind::String && peek().kind != TokenKind::Word) {
            fail(kErrExpectedName, peek());
            return false;
        }
        name = peek().text;
        position = peek().position;
        next();
        return true;
    }

    bool parseWhere(Query& query) {
        if (!expect(TokenKind::OpenParen, kErrExpectedOpenParen)) return false;
        // Depth starts at 0 for each Where clause.
        query.where = parseOr(0);
        if (!query.where) return false;
        return expect(TokenKind::CloseParen, kErrExpectedCloseParen);
    }

    bool parseOptions(Query& query) {
        if (!expect(TokenKind::OpenParen, kErrExpectedOpenParen)) return false;
        // "Options()" is accepted with no option. After a comma another option is required:
        // "Options(Memorize,)" fails as an unknown option at ")".
        if (peek().kind != TokenKind::CloseParen) {
            while (true) {
                if (isWord("Memorize")) {
                    query.memorize = true;
                } else if (isWord("NoMenu")) {
                    query.noMenu = true;
                } else {
                    fail(kErrUnknownOption, peek(), peek().text);
                    return false;
                }
                next();
                if (peek().kind != TokenKind::Comma) break;
                next();
            }
        }
        return expect(TokenKind::CloseParen, kErrExpectedCloseParen);
    }

    bool parseTopo(Query& query) {
        if (!expect(TokenKind::OpenParen, kErrExpectedOpenParen)) return false;
        // Unlike Options, Topo needs at least one item: "Topo()" fails as an unknown topo
        // criterion at ")".
        while (true) {
            TopoItem item;
            item.position = peek().position;
            if (isWord("OnlySelected")) {
                item.kind = TopoItem::Kind::OnlySelected;
                next();
            } else if (isWord("Intersecting") || isWord("IncludedIn")) {
                // isWord still looks at the keyword here, because next() has not yet been called.
                item.kind = isWord("Intersecting") ? TopoItem::Kind::Intersecting : TopoItem::Kind::IncludedIn;
                next();
                int namePosition = 0;
                if (!parseName(item.listName, namePosition)) return false;
                // For list items the stored position is that of the list name, not of the keyword.
                item.position = namePosition;
            } else {
                fail(kErrUnknownTopo, peek(), peek().text);
                return false;
            }
            query.topo.push_back(std::move(item));
            if (peek().kind != TokenKind::Comma) break;
            next();
        }
        return expect(TokenKind::CloseParen, kErrExpectedCloseParen);
    }

    std::unique_ptr<Expr> parseOr(int depth) { return parseChain(depth, "Or", Expr::Kind::Or); }

    std::unique_ptr<Expr> parseAnd(int depth) { return parseChain(depth, "And", Expr::Kind::And); }

    // With no keyword after the first operand, that operand is returned alone, with no one-child
    // node. "a And b And c" gives one And node with three children. Or operands come from
    // parseAnd, so "a Or b And c" gives Or(a, And(b, c)). Chains are built in a loop, so depth
    // does not grow with their length.
    std::unique_ptr<Expr> parseChain(int depth, std::string_view keyword, Expr::Kind kind) {
        const int start = peek().position;
        auto first = kind == Expr::Kind::Or ? parseAnd(depth) : parseUnary(depth);
        if (!first || !isWord(keyword)) return first;
        auto chain = std::make_unique<Expr>();
        chain->kind = kind;
        chain->position = start;
        chain->children.push_back(std::move(first));
        while (isWord(keyword)) {
            next();
            auto operand = kind == Expr::Kind::Or ? parseAnd(depth) : parseUnary(depth);
            // The operand's own failure has already filled the error.
            if (!operand) return nullptr;
            chain->children.push_back(std::move(operand));
        }
        return chain;
    }

    std::unique_ptr<Expr> parseUnary(int depth) {
        // Depth rises by one for each Not or "(", so 63 nested levels parse. The 64th nested "("
        // fails at the token after it.
        if (depth >= kMaxDepth) {
            fail(kErrTooComplex, peek());
            return nullptr;
        }
        if (isWord("Not")) {
            auto node = std::make_unique<Expr>();
            node->kind = Expr::Kind::Not;
            node->position = peek().position;
            next();
            auto operand = parseUnary(depth + 1);
            if (!operand) return nullptr;
            node->children.push_back(std::move(operand));
            return node;
        }
        if (peek().kind == TokenKind::OpenParen) {
            next();
            auto inner = parseOr(depth + 1);
            if (!inner) return nullptr;
            // Parentheses leave no node: the inner expression is returned as it is.
            if (!expect(TokenKind::CloseParen, kErrExpectedCloseParen)) return nullptr;
            return inner;
        }
        return parseTerm();
    }

    std::unique_ptr<Expr> parseTerm() {
        auto node = std::make_unique<Expr>();
        node->position = peek().position;
        if (isWord("Position")) {
            node->kind = Expr::Kind::Position;
            next();
            // For an End token the detail is End's text, which is passed to the message as the
            // detail.
            if (isWord("IntersectingSelection")) {
                node->relation = SpatialRelation::Intersecting;
            } else if (isWord("IncludedInSelection")) {
                node->relation = SpatialRelation::IncludedIn;
            } else {
                fail(kErrUnknownPosition, peek(), peek().text);
                return nullptr;
            }
            next();
            return node;
        }

        node->kind = Expr::Kind::Compare;
        node->fieldPosition = peek().position;
        // Only the bare word counts as the keyword. A quoted "Identifier" is a String token, so it
        // becomes an ordinary field name.
        if (isWord("Identifier")) {
            node->isIdentifier = true;
            node->fieldName = peek().text;
        } else if (peek().kind == TokenKind::Word || peek().kind == TokenKind::String) {
            node->fieldName = peek().text;
        } else {
            fail(kErrExpectedCondition, peek());
            return nullptr;
        }
        next();

        // Has is a Word, so it is checked before the Operator tokens.
        if (isWord("Has")) {
            node->op = CompareOp::Has;
        } else if (peek().kind == TokenKind::Operator) {
            const std::string& op = peek().text;
            // The last arm takes every operator text not matched above, ">=" among them.
            node->op = op == "="    ? CompareOp::Equal
                       : op == "<>" ? CompareOp::NotEqual
                       : op == "<"  ? CompareOp::Less
                       : op == ">"  ? CompareOp::Greater
                       : op == "<=" ? CompareOp::LessEqual
                                    : CompareOp::GreaterEqual;
        } else {
            fail(kErrExpectedOperator, peek());
            return nullptr;
        }
        next();

        // A bare word is no value: `f = abc` fails here, while `f = "abc"` is accepted.
        if (peek().kind != TokenKind::String && peek().kind != TokenKind::Number) {
            fail(kErrExpectedValue, peek());
            return nullptr;
        }
        // The value is kept as text; whether a number literal is needed, or is valid, is not
        // checked here.
        node->valueIsNumberLiteral = peek().kind == TokenKind::Number;
        node->valueText = peek().text;
        node->valuePosition = peek().position;
        next();
        return node;
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    QueryError& error_;
};

}  // namespace

// Lexer errors stop the work before any Parser exists. The Parser is a temporary that writes into
// the same `error`.
std::unique_ptr<Query> parseQuery(std::string_view text, QueryError& error) {
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, error)) return nullptr;
    return Parser(std::move(tokens), error).parse();
}

}  // namespace xgo::query
