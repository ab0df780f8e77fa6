// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nSqlCondition.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

// Parentheses and NOTs nest at most this deep, so that no text can run the reader's stack out.
constexpr int kMaxDepth = 64;

// Word is bare text, either a keyword or a column name; the reader decides which. Column is a name
// in backquotes or brackets and is not matched against keywords, so a column called IN can be
// written [IN].
enum class TokenKind { Word, Column, Number, Text, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
};

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char holding a UTF-8 byte can have.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Thrown while reading to leave the nested calls at once; CompileCondition catches this type and
// hands its message to the caller.
struct ConditionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Cuts the text from left to right, choosing the branch by the first character. Quotes come off
// here, so a token holds the plain value; whether the tokens make sense together is left to
// ConditionReader.
std::vector<Token> Tokens(const std::string& text) {
    std::vector<Token> tokens;
    size_t i = 0;
    // Starts at the opening quote and leaves i just past the closing one. A doubled closing quote
    // stands for one character, so 'it''s' yields it's; a bracket has no such form, and the first
    // ] ends the name.
    const auto quoted = [&](char close) {
        std::string value;
        ++i;
        while (true) {
            if (i >= text.size())
                throw ConditionError("a quote is not closed");
            if (text[i] == close) {
                if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                return value;
            }
            value += text[i++];
        }
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '\'' || c == '"') {
            tokens.push_back({TokenKind::Text, quoted(static_cast<char>(c))});
        } else if (c == '`') {
            tokens.push_back({TokenKind::Column, quoted('`')});
        } else if (c == '[') {
            tokens.push_back({TokenKind::Column, quoted(']')});
        } else if (std::isdigit(c) ||
                   ((c == '-' || c == '+' || c == '.') && i + 1 < text.size() &&
                    (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'))) {
            const size_t start = i++;
            while (i < text.size()) {
                const unsigned char d = static_cast<unsigned char>(text[i]);
                // A sign continues the number just after an exponent letter: 1e-5 is one token,
                // but 5-3 splits into 5 and -3. Malformed runs such as 1.2.3 pass here and are
                // refused in Literal.
                const bool exponentSign =
                    (d == '-' || d == '+') && (text[i - 1] == 'e' || text[i - 1] == 'E');
                if (!std::isdigit(d) && d != '.' && d != 'e' && d != 'E' && !exponentSign)
                    break;
                ++i;
            }
            tokens.push_back({TokenKind::Number, text.substr(start, i - start)});
        } else if (std::isalpha(c) || c == '_') {
            const size_t start = i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                ++i;
            tokens.push_back({TokenKind::Word, text.substr(start, i - start)});
        } else {
            // Two-character symbols stand first because the first match wins; with < ahead of <=,
            // the text <=5 would give < and then a stray =.
            static const char* const kSymbols[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "(", ")", ","};
            bool found = false;
            for (const char* symbol : kSymbols) {
                const std::string s(symbol);
                if (text.compare(i, s.size(), s) == 0) {
                    tokens.push_back({TokenKind::Symbol, s});
                    i += s.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                throw ConditionError(std::string("the character '") + static_cast<char>(c) +
                                     "' has no place here");
        }
    }
    // Peek has no bounds check and relies on this last token being there, even for an empty text.
    tokens.push_back({TokenKind::End, ""});
    return tokens;
}

// Recursive descent with one method for each level of precedence: Or calls And, And calls Not, Not
// calls Comparison. They append to m_out as they go, so after a throw it holds half a condition.
class ConditionReader {
public:
    ConditionReader(std::vector<Token> tokens, const std::vector<std::string>& columns, TsqlCondition& out)
        : m_tokens(std::move(tokens)), m_columns(columns), m_out(out) {}

    void Read() {
        Or(0);
        if (Peek().kind != TokenKind::End)
            throw ConditionError("\"" + Peek().text + "\" follows a whole condition");
    }

private:
    const Token& Peek() const { return m_tokens[m_at]; }
    // Stays on the End token once there, so a text that breaks off leads to an error message
    // instead of a read past the list.
    Token Take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    bool IsWord(const char* word) const {
        return Peek().kind == TokenKind::Word && Upper(Peek().text) == word;
    }
    bool TakeWord(const char* word) {
        if (!IsWord(word))
            return false;
        ++m_at;
        return true;
    }
    bool TakeSymbol(const char* symbol) {
        if (Peek().kind != TokenKind::Symbol || Peek().text != symbol)
            return false;
        ++m_at;
        return true;
    }
    void Expect(const char* symbol) {
        if (!TakeSymbol(symbol))
            throw ConditionError(std::string("\"") + symbol + "\" is missing");
    }

    void Or(int depth) {
        And(depth);
        while (TakeWord("OR")) {
            m_out.sql += " OR ";
            And(depth);
        }
    }
    void And(int depth) {
        Not(depth);
        while (TakeWord("AND")) {
            m_out.sql += " AND ";
            Not(depth);
        }
    }
    void Not(int depth) {
        // Depth grows with a NOT or an opening parenthesis, so 64 of them in a row pass and the
        // 65th is refused.
        if (depth > kMaxDepth)
            throw ConditionError("the condition nests too deep");
        if (TakeWord("NOT")) {
            m_out.sql += "NOT ";
            Not(depth + 1);
            return;
        }
        if (TakeSymbol("(")) {
            m_out.sql += "(";
            Or(depth + 1);
            Expect(")");
            m_out.sql += ")";
            return;
        }
        Comparison();
    }

    std::string Column() {
        const Token token = Take();
        static const char* const kReserved[] = {"AND", "OR", "NOT", "LIKE", "IS", "NULL", "IN", "BETWEEN"};
        if (token.kind == TokenKind::Word &&
            std::find(std::begin(kReserved), std::end(kReserved), Upper(token.text)) != std::end(kReserved))
            throw ConditionError("a column is missing before \"" + token.text + "\"");
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Column)
            throw ConditionError(token.kind == TokenKind::End ? "the condition ends early"
                                                              : "\"" + token.text + "\" is no column");
        const std::string wanted = Upper(token.text);
        // What is returned is the table's own spelling from the list, not what the text held, so
        // no typed name reaches the SQL.
        for (const std::string& column : m_columns)
            if (Upper(column) == wanted)
                return QuoteSqlIdentifier(column);
        throw ConditionError("the table has no column \"" + token.text + "\"");
    }

    // Stores the value before writing its placeholder, one of each per call, so the n-th question
    // mark belongs to the n-th entry of values.
    void Literal() {
        const Token token = Take();
        if (token.kind == TokenKind::Text) {
            m_out.values.push_back(QString::fromStdString(token.text));
        } else if (token.kind == TokenKind::Number) {
            char* end = nullptr;
            const double value = std::strtod(token.text.c_str(), &end);
            if (end == nullptr || *end != '\0')
                throw ConditionError("\"" + token.text + "\" is no number");
            // The limits below lie inside the 64-bit range, so strtoll cannot overflow. 12 is
            // bound as an integer; 12.0, 1e3 and whole numbers beyond the limits are bound as
            // doubles.
            const bool whole = token.text.find_first_of(".eE") == std::string::npos;
            if (whole && value >= -9.0e18 && value <= 9.0e18)
                m_out.values.push_back(static_cast<qlonglong>(std::strtoll(token.text.c_str(), nullptr, 10)));
            else
                m_out.values.push_back(value);
        } else {
            throw ConditionError(token.kind == TokenKind::End ? "a value is missing at the end"
                                                              : "\"" + token.text + "\" is no value");
        }
        m_out.sql += "?";
    }

    void Comparison() {
        m_out.sql += Column();
        static const char* const kOperators[] = {"=", "<>", "!=", "<=", ">=", "<", ">"};
        for (const char* op : kOperators) {
            if (TakeSymbol(op)) {
                m_out.sql += std::string(" ") + (std::string(op) == "!=" ? "<>" : op) + " ";
                Literal();
                return;
            }
        }
        if (TakeWord("IS")) {
            m_out.sql += TakeWord("NOT") ? " IS NOT NULL" : " IS NULL";
            if (!TakeWord("NULL"))
                throw ConditionError("IS is followed by NULL or NOT NULL only");
            return;
        }
        const bool negated = TakeWord("NOT");
        if (TakeWord("LIKE")) {
            m_out.sql += negated ? " NOT LIKE " : " LIKE ";
            if (Peek().kind != TokenKind::Text)
                throw ConditionError("LIKE takes a text in quotes");
            Literal();
        } else if (TakeWord("IN")) {
            // The parenthesis is written with the operator, and the matching one in the text is
            // then consumed. An empty list fails in Literal, since ) is no value; (1, 2) becomes
            // (?, ?).
            m_out.sql += negated ? " NOT IN (" : " IN (";
            Expect("(");
            Literal();
            while (TakeSymbol(",")) {
                m_out.sql += ", ";
                Literal();
            }
            Expect(")");
            m_out.sql += ")";
        } else if (TakeWord("BETWEEN")) {
            m_out.sql += negated ? " NOT BETWEEN " : " BETWEEN ";
            Literal();
            // This AND is taken here, before And can see it, so in a BETWEEN 1 AND 5 AND b = 2 the
            // second AND is the one that joins comparisons.
            if (!TakeWord("AND"))
                throw ConditionError("BETWEEN needs AND between its values");
            m_out.sql += " AND ";
            Literal();
        } else {
            throw ConditionError(Peek().kind == TokenKind::End ? "a comparison is missing at the end"
                                                               : "\"" + Peek().text + "\" is no comparison");
        }
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    const std::vector<std::string>& m_columns;
    TsqlCondition& m_out;
};

} // namespace

// With columns id and Name, the text [ID] != 5 and name like 'a%' gives "id" <> ? AND "Name" LIKE
// ? with the values 5 and a%. A refused text leaves result empty; on success error is left as it
// was.
bool CompileCondition(const std::string& text, const std::vector<std::string>& columns, TsqlCondition& result,
                      std::string& error) {
    result = {};
    try {
        ConditionReader reader(Tokens(text), columns, result);
        reader.Read();
        return true;
    } catch (const ConditionError& failure) {
        error = failure.what();
        result = {};
        return false;
    }
}

std::string QuoteSqlIdentifier(const std::string& name) {
    std::string quoted = "\"";
    // Doubling keeps a quote inside the name from ending the identifier: a"b becomes "a""b".
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}
