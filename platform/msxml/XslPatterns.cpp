/*
 * Translates an XSL pattern into XPath text in two stages. Tokenize cuts the pattern into tokens,
 * and Translate writes them out from left to right, rewriting name tests, prefix wildcards and
 * ancestor(...) on the way. One flag, telling whether an operand is expected next, decides how a
 * name or a star is read. Translate and TranslateAncestor call each other for what stands inside
 * the parentheses. Either stage can refuse the pattern, and the caller's string then keeps its old
 * value.
 */
#include "XslPatterns.h"

#include <vector>

namespace msxml {

namespace {

enum class TokenKind { Name, PrefixWildcard, Star, Literal, Number, Punctuation, Operator };

struct Token {
    TokenKind kind;
    // A literal keeps its quotes here, while a prefix wildcard holds the prefix without its colon.
    std::string text;
};

bool IsNameStart(unsigned char c)
{
    // All bytes of a non-ASCII UTF-8 character count as name characters, with no check against
    // XML's own tables. The parameter is unsigned because such bytes would be negative in a signed
    // char and fail the last test.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Tokenize(std::string_view text, std::vector<Token>* tokens)
{
    size_t i = 0;
    // Past the end this gives a null character, which equals none of the characters asked for, so
    // the branches need no length check of their own.
    auto peek = [&](size_t offset) { return i + offset < text.size() ? text[i + offset] : '\0'; };
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == '@') {
            tokens->push_back({TokenKind::Punctuation, std::string(1, c)});
            ++i;
        } else if (c == '|' || c == '+' || c == '-' || c == '=') {
            tokens->push_back({TokenKind::Operator, std::string(1, c)});
            ++i;
        } else if (c == '/') {
            bool twice = peek(1) == '/';
            tokens->push_back({TokenKind::Operator, twice ? "//" : "/"});
            i += twice ? 2 : 1;
        } else if (c == '!' || c == '<' || c == '>') {
            bool withEquals = peek(1) == '=';
            if (c == '!' && !withEquals)
                return false;
            tokens->push_back({TokenKind::Operator, std::string(1, c) + (withEquals ? "=" : "")});
            i += withEquals ? 2 : 1;
        } else if (c == ':') {
            // A single colon inside a name is consumed by the name branch, so one met here must
            // begin the axis separator.
            if (peek(1) != ':')
                return false;
            tokens->push_back({TokenKind::Punctuation, "::"});
            i += 2;
        } else if (c == '"' || c == '\'') {
            // A literal has no escapes: it runs to the next quote of the same kind. Both quotes
            // are kept, as XPath writes literals the same way.
            size_t end = text.find(c, i + 1);
            if (end == std::string_view::npos)
                return false;
            tokens->push_back({TokenKind::Literal, std::string(text.substr(i, end - i + 1))});
            i = end + 1;
        } else if (c == '.') {
            if (peek(1) == '.') {
                tokens->push_back({TokenKind::Punctuation, ".."});
                i += 2;
            } else if (IsDigit(peek(1))) {
                // A dot before a digit belongs to the number, so ".5" is one token.
                size_t start = i++;
                while (i < text.size() && IsDigit(text[i]))
                    ++i;
                tokens->push_back({TokenKind::Number, std::string(text.substr(start, i - start))});
            } else {
                tokens->push_back({TokenKind::Punctuation, "."});
                ++i;
            }
        } else if (IsDigit(c)) {
            size_t start = i;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
            // The digits after the dot may be missing: "1." is a number just like "1.5".
            if (i < text.size() && text[i] == '.') {
                ++i;
                while (i < text.size() && IsDigit(text[i]))
                    ++i;
            }
            tokens->push_back({TokenKind::Number, std::string(text.substr(start, i - start))});
        } else if (c == '*') {
            tokens->push_back({TokenKind::Star, "*"});
            ++i;
        } else if (IsNameStart(static_cast<unsigned char>(c))) {
            size_t start = i;
            while (i < text.size() && IsNameChar(static_cast<unsigned char>(text[i])))
                ++i;
            // A double colon is left for the next round, so "ancestor::b" gives the name ancestor
            // and then the separator. "p:b" becomes one name including its prefix, and "p:*" a
            // wildcard holding "p".
            if (peek(0) == ':' && peek(1) != ':') {
                if (peek(1) == '*') {
                    tokens->push_back({TokenKind::PrefixWildcard, std::string(text.substr(start, i - start))});
                    i += 2;
                    continue;
                }
                if (!IsNameStart(static_cast<unsigned char>(peek(1))))
                    return false;
                ++i;
                while (i < text.size() && IsNameChar(static_cast<unsigned char>(text[i])))
                    ++i;
            }
            tokens->push_back({TokenKind::Name, std::string(text.substr(start, i - start))});
        } else {
            return false;
        }
    }
    return true;
}

bool IsOperatorName(const std::string& text)
{
    return text == "and" || text == "or" || text == "mod" || text == "div";
}

// XPath's rule: after an operator, '@', '::', '(', '[' or ',' (or at the start) a name is a name
// test and '*' a wildcard; elsewhere "and", "or", "mod", "div" are operators and '*' multiplies.
bool PunctuationStartsOperand(const std::string& text)
{
    // After other punctuation, such as ')', ']' or '..', an operand is complete, so a name that
    // follows is read as an operator.
    return text == "@" || text == "::" || text == "(" || text == "[" || text == ",";
}

// A name that libxml2 reads as a plain name test and nothing else: ASCII name characters, no prefix, and
// none of XPath's operator or node type names.
bool IsPlainName(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == ':')
            return false;
    }
    return !IsOperatorName(text) && text != "comment" && text != "text" && text != "node" &&
           text != "processing-instruction";
}

void AppendNameTest(const std::string& name, NameTests names, std::string* out)
{
    // Otherwise "p:b" becomes *[name()='p:b'], which compares the name as written and needs no
    // prefix binding for the XPath evaluation. The name needs no escaping, since the tokenizer
    // lets no quote into it. A predicate that follows, such as [2], counts among the nodes of that
    // name, as it would after a plain name test.
    if (names == NameTests::Plain && IsPlainName(name)) {
        *out += name;
        return;
    }
    *out += "*[name()='";
    *out += name;
    *out += "']";
}

// Declared ahead because TranslateAncestor needs it for the step inside the parentheses, which may
// hold another ancestor(...) in a predicate.
bool Translate(const std::vector<Token>& tokens, size_t begin, size_t end, NameTests names, std::string* out);

// "ancestor(" at tokens[open - 1], '(' at open; finds the matching ')' and writes ancestor::P[1].
bool TranslateAncestor(const std::vector<Token>& tokens, size_t open, size_t end, NameTests names, size_t* close,
                       std::string* out)
{
    int depth = 0;
    size_t position = open;
    for (; position < end; ++position) {
        const Token& token = tokens[position];
        // Depth 1 is directly inside the parentheses of ancestor; deeper levels are predicates or
        // calls, where operators are allowed. So "ancestor(b/c)" is refused at the '/', while
        // "ancestor(b[@c='1'])" passes.
        if (token.kind == TokenKind::Punctuation && (token.text == "(" || token.text == "["))
            ++depth;
        else if (token.kind == TokenKind::Punctuation && (token.text == ")" || token.text == "]"))
            --depth;
        else if (depth == 1 && token.kind == TokenKind::Operator)
            return false;  // one step only: no path or union inside
        if (depth == 0)
            break;
    }
    // Refuses parentheses that are never closed or that hold nothing; the second test also ensures
    // that open + 1 is a token of the step.
    if (position >= end || position == open + 1)
        return false;
    const Token& test = tokens[open + 1];
    if (test.kind != TokenKind::Name && test.kind != TokenKind::Star && test.kind != TokenKind::PrefixWildcard)
        return false;
    std::string inner;
    // The range ends before the ')'. With plain names, "b[@c='1']" leads to
    // "ancestor::b[@c='1'][1]". The ancestor axis counts outwards from the node, so [1] picks the
    // nearest match.
    if (!Translate(tokens, open + 1, position, names, &inner))
        return false;
    *out += "ancestor::";
    *out += inner;
    *out += "[1]";
    *close = position;
    return true;
}

bool Translate(const std::vector<Token>& tokens, size_t begin, size_t end, NameTests names, std::string* out)
{
    // True while an operand is expected, as at the start. In "and and and" the first and third
    // words are therefore name tests and the second is the operator, giving "*[name()='and'] and
    // *[name()='and']".
    bool operand = true;
    for (size_t i = begin; i < end; ++i) {
        const Token& token = tokens[i];
        // Looking ahead stops at end, so a nested call does not see the ')' that closes its range.
        const Token* next = i + 1 < end ? &tokens[i + 1] : nullptr;
        bool followedByParen = next && next->kind == TokenKind::Punctuation && next->text == "(";
        bool followedByAxis = next && next->kind == TokenKind::Punctuation && next->text == "::";
        switch (token.kind) {
        case TokenKind::Name:
            if (!operand) {
                // Two names side by side, as in "a b", are refused unless the second is an
                // operator.
                if (!IsOperatorName(token.text))
                    return false;
                *out += ' ';
                *out += token.text;
                *out += ' ';
                operand = true;
            } else if (token.text == "ancestor" && followedByParen) {
                size_t close = 0;
                if (!TranslateAncestor(tokens, i + 1, end, names, &close, out))
                    return false;
                // Goes on from the ')', which the loop's increment steps over. The whole call then
                // counts as a finished operand, so "ancestor(b)/c" continues with the '/'.
                i = close;
                operand = false;
            } else if (followedByParen || followedByAxis) {
                *out += token.text;  // function, node type or axis: the next token decides
            } else {
                AppendNameTest(token.text, names, out);
                operand = false;
            }
            break;
        // "p:*" becomes *[starts-with(name(),'p:')]. The colon is part of the comparison, so a
        // name with the prefix pq does not match.
        case TokenKind::PrefixWildcard:
            if (!operand)
                return false;
            *out += "*[starts-with(name(),'";
            *out += token.text;
            *out += ":')]";
            operand = false;
            break;
        case TokenKind::Star:
            *out += operand ? "*" : " * ";
            operand = !operand;
            break;
        case TokenKind::Literal:
        case TokenKind::Number:
            *out += token.text;
            operand = false;
            break;
        case TokenKind::Punctuation:
            *out += token.text;
            operand = PunctuationStartsOperand(token.text);
            break;
        case TokenKind::Operator:
            *out += token.text;
            operand = true;
            break;
        }
    }
    return true;
}

}  // namespace

bool TranslateXslPattern(std::string_view pattern, std::string* xpath, NameTests names)
{
    std::vector<Token> tokens;
    // An empty or blank pattern yields no tokens and is refused.
    if (!Tokenize(pattern, &tokens) || tokens.empty())
        return false;
    // Built in a local string, so a refusal halfway does not leave a partial result with the
    // caller.
    std::string translated;
    if (!Translate(tokens, 0, tokens.size(), names, &translated))
        return false;
    *xpath = std::move(translated);
    return true;
}

}  // namespace msxml
