// A strict JSON reader for the tests: enough to check that a file a host
// reads parses, and to look at what it says.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Only the fields for its kind are set: flag for boolean, num for number, text for string, items
// for array, members for object. A null_value keeps all defaults.
struct json_value {
    enum kind_t { null_value, boolean, number, string, array, object } kind = null_value;
    bool flag = false;
    double num = 0.0;
    std::string text;
    std::vector<json_value> items;
    // Members keep document order, and duplicate keys are kept too; at returns the first one.
    std::vector<std::pair<std::string, json_value>> members;

    // The member of an object with this key, or null.
    const json_value* at(const char* key) const
    {
        for (const auto& m : members) {
            if (m.first == key)
                return &m.second;
        }
        return nullptr;
    }
};

// Reads cover the range from at up to end; the text need not be NUL-terminated, so every read
// checks at against end.
struct json_cursor {
    const char* at;
    const char* end;
};

static inline void json_skip_space(json_cursor& c)
{
    while (c.at < c.end && (*c.at == ' ' || *c.at == '\t' || *c.at == '\n' || *c.at == '\r'))
        ++c.at;
}

static inline bool json_literal(json_cursor& c, const char* word)
{
    size_t n = strlen(word);
    // Only the bytes of the word are compared. Whatever follows, as in "trueX", is left for the
    // caller's next check to reject.
    if ((size_t)(c.end - c.at) < n || memcmp(c.at, word, n) != 0)
        return false;
    c.at += n;
    return true;
}

static inline bool json_read_string(json_cursor& c, std::string& out)
{
    if (c.at >= c.end || *c.at != '"')
        return false;
    ++c.at;
    while (c.at < c.end && *c.at != '"') {
        unsigned char ch = (unsigned char)*c.at++;
        // Raw control characters inside a string fail. They are tested before the backslash check.
        if (ch < 0x20)
            return false;
        if (ch != '\\') {
            out.push_back((char)ch);
            continue;
        }
        if (c.at >= c.end)
            return false;
        char e = *c.at++;
        switch (e) {
        case '"': case '\\': case '/': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            if (c.end - c.at < 4)
                return false;
            char hex[5] = {c.at[0], c.at[1], c.at[2], c.at[3], 0};
            char* stop = nullptr;
            unsigned long code = strtoul(hex, &stop, 16);
            // The parse must stop exactly after the fourth character, so an escape with fewer than
            // four hex digits fails.
            if (stop != hex + 4)
                return false;
            c.at += 4;
            // Code points of the first plane only, as UTF-8.
            if (code < 0x80) {
                out.push_back((char)code);
            } else if (code < 0x800) {
                out.push_back((char)(0xC0 | (code >> 6)));
                out.push_back((char)(0x80 | (code & 0x3F)));
            } else {
                out.push_back((char)(0xE0 | (code >> 12)));
                out.push_back((char)(0x80 | ((code >> 6) & 0x3F)));
                out.push_back((char)(0x80 | (code & 0x3F)));
            }
            break;
        }
        default:
            return false;
        }
    }
    // The text ended before a closing quote.
    if (c.at >= c.end)
        return false;
    ++c.at;
    return true;
}

static inline bool json_read_value(json_cursor& c, json_value& out, int depth)
{
    // Caps recursion at 64 nested arrays or objects.
    if (depth > 64)
        return false;
    json_skip_space(c);
    if (c.at >= c.end)
        return false;
    char first = *c.at;
    if (first == '{') {
        out.kind = json_value::object;
        ++c.at;
        json_skip_space(c);
        // Handles an empty object. A trailing comma before a closing brace fails, because the key
        // read then expects a quote.
        if (c.at < c.end && *c.at == '}') {
            ++c.at;
            return true;
        }
        for (;;) {
            json_skip_space(c);
            std::string key;
            if (!json_read_string(c, key))
                return false;
            json_skip_space(c);
            if (c.at >= c.end || *c.at++ != ':')
                return false;
            json_value member;
            if (!json_read_value(c, member, depth + 1))
                return false;
            out.members.emplace_back(key, member);
            json_skip_space(c);
            if (c.at < c.end && *c.at == ',') {
                ++c.at;
                continue;
            }
            // After a member, only a comma or the closing brace is accepted.
            return c.at < c.end && *c.at++ == '}';
        }
    }
    if (first == '[') {
        out.kind = json_value::array;
        ++c.at;
        json_skip_space(c);
        if (c.at < c.end && *c.at == ']') {
            ++c.at;
            return true;
        }
        for (;;) {
            json_value item;
            if (!json_read_value(c, item, depth + 1))
                return false;
            out.items.push_back(item);
            json_skip_space(c);
            if (c.at < c.end && *c.at == ',') {
                ++c.at;
                continue;
            }
            // After an item, only a comma or the closing bracket is accepted.
            return c.at < c.end && *c.at++ == ']';
        }
    }
    if (first == '"') {
        out.kind = json_value::string;
        return json_read_string(c, out.text);
    }
    if (json_literal(c, "true")) {
        out.kind = json_value::boolean;
        out.flag = true;
        return true;
    }
    if (json_literal(c, "false")) {
        out.kind = json_value::boolean;
        return true;
    }
    // The kind stays at its null_value default, so out must be a fresh value.
    if (json_literal(c, "null"))
        return true;
    if (first == '-' || (first >= '0' && first <= '9')) {
        std::string number;
        // Collects every character that could belong to a number, and then strtod must use all of
        // them. For example, "1.5e3" gives 1500, while "1-2" fails because strtod stops at the
        // '-'.
        while (c.at < c.end && strchr("+-.eE0123456789", *c.at) != nullptr)
            number.push_back(*c.at++);
        char* stop = nullptr;
        out.kind = json_value::number;
        out.num = strtod(number.c_str(), &stop);
        return stop == number.c_str() + number.size();
    }
    return false;
}

// The whole text must be one value, with nothing but space after it.
static inline bool json_parse(const std::string& text, json_value& out)
{
    json_cursor c = {text.data(), text.data() + text.size()};
    if (!json_read_value(c, out, 0))
        return false;
    json_skip_space(c);
    // Any text left after the value makes the parse fail.
    return c.at == c.end;
}
