/*
 * Turns C++ source text into a list of text IDs, each with its section and, where found, its
 * built-in text. Tokenizer splits the text into tokens, and ScanSource goes over them twice: first
 * the comments, for IDs listed under a marker, then the code, for numbers that SectionOfId places
 * in a block. A number's text is taken from the tokens beside it, or through the constant it is
 * assigned to. ScanSources does this for one client file after another and joins the results.
 * Nothing is compiled or preprocessed, so a constant is looked up only in the file that uses it.
 */
#include "language/scan/sourcetexts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace LanguageScan {

namespace {

// One run of numbers that share a section. The blocks don't overlap, so SectionOfId can stop at
// the first hit. Numbers in the gaps, such as 50000 or 85000, belong to no section and are not
// taken as text IDs.
struct Block
{
    // Both ends are inclusive: 70199 still belongs to ChatTitleManagerForm, and 70200 starts
    // ChatTitleViewForm.
    int first;
    int last;
    const char* section;
};

// The forms' Tag blocks; a form's own Tag starts its block.
constexpr Block kBlocks[] = {
    {40000, 40000, "String"},
    {50001, 50999, "String"},
    {60000, 60999, "MainForm"},
    {61000, 61999, "AboutForm"},
    {62000, 62999, "AcceptTransferChatForm"},
    {63000, 63999, "AddFavorForm"},
    {64000, 64999, "AutoResponseForm"},
    {65000, 65999, "CardCategoryManagerForm"},
    {66000, 66999, "CardCategoryViewForm"},
    {67000, 67999, "ChangePasswordForm"},
    {68000, 68999, "DirBrowserForm"},
    {69000, 69999, "ChatEvaluationForm"},
    {70000, 70199, "ChatTitleManagerForm"},
    {70200, 70999, "ChatTitleViewForm"},
    {71000, 71999, "EndDialog"},
    {72000, 72999, "FAQUrlMgrForm"},
    {73000, 73999, "FavorMgrForm"},
    {74000, 74999, "FFile_Manage"},
    {75000, 75999, "FilterForm"},
    {76000, 76999, "FrmUpdateHint"},
    {77000, 77999, "QuorlexLoginForm"},
    {78000, 78999, "OptionForm"},
    {79000, 79999, "PreventForm"},
    {80000, 80999, "ScreenCaptureForm"},
    {81000, 81999, "ScreenCaptureTipForm"},
    {82000, 82999, "SearchCardForm"},
    {83000, 83999, "SearchChatForm"},
    {84000, 84999, "TransferChatForm"},
    {86001, 86026, "WebUpdateModule"},
};

// A character literal has no kind of its own: Quoted stores it as the punctuation "'", so '7' is
// never read as a number or joined to a string.
enum class Kind
{
    Identifier,
    Number,
    String,
    Punctuation,
    Comment,
};

struct Token
{
    Kind kind;
    std::string text; // a string literal's decoded content; a comment's text
    // Where the token starts, counted from 1. Tokens that span lines are stored before their
    // newlines are added to line_.
    int line;
};

// The cast is needed because isalnum is undefined for negative values, which the bytes of UTF-8
// text have where char is signed.
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string DecodeEscapes(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Holds a reference to the source, which must outlive it, and Run moves the tokens out, so an
// object is good for one run. An operator of several characters comes out as one punctuation token
// per character.
class Tokenizer
{
public:
    explicit Tokenizer(const std::string& source) : s_(source) {}

    // The order of the branches matters. Comments are tried before punctuation, or "//" would come
    // out as two slashes, and a word takes its digits along, so the 50001 in "k50001" is no number
    // token.
    std::vector<Token> Run()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++pos_;
            } else if (s_.compare(pos_, 2, "//") == 0) {
                const std::size_t end = s_.find('\n', pos_);
                Push(Kind::Comment, s_.substr(pos_ + 2, (end == std::string::npos ? s_.size() : end) - pos_ - 2));
                pos_ = end == std::string::npos ? s_.size() : end;
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                // An unclosed comment gives npos here. The min turns that into the end of the
                // source, so the comment takes the rest.
                const std::size_t end = std::min(s_.find("*/", pos_ + 2), s_.size());
                const std::string body = s_.substr(pos_ + 2, end - pos_ - 2);
                Push(Kind::Comment, body);
                line_ += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
                pos_ = std::min(end + 2, s_.size());
            } else if (IsIdentifierChar(c) && std::isdigit(static_cast<unsigned char>(c)) == 0) {
                std::size_t end = pos_;
                while (end < s_.size() && IsIdentifierChar(s_[end]))
                    ++end;
                const std::string word = s_.substr(pos_, end - pos_);
                // The prefix of a literal is dropped, so u"x" and "x" give the same token. Kept as
                // an identifier, it would stand between the comma and the string, and StringAt
                // would find no text after an ID.
                const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
                const bool raw = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
                pos_ = end;
                // Raw strings need their own reader, because quotes and backslashes inside them
                // are plain content.
                if (pos_ < s_.size() && s_[pos_] == '"' && raw)
                    RawString();
                else if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'') && prefix)
                    Quoted(s_[pos_]);
                else
                    Push(Kind::Identifier, word);
            } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
                std::size_t end = pos_;
                // Digit separators, suffixes and decimal points stay in the token. So 1.50001 is
                // one number that NumberValue refuses, not a 1 followed by the ID 50001.
                while (end < s_.size() && (IsIdentifierChar(s_[end]) || s_[end] == '\'' || s_[end] == '.'))
                    ++end;
                Push(Kind::Number, s_.substr(pos_, end - pos_));
                pos_ = end;
            } else if (c == '"' || c == '\'') {
                Quoted(c);
            } else {
                Push(Kind::Punctuation, std::string(1, c));
                ++pos_;
            }
        }
        return std::move(tokens_);
    }

private:
    void Push(Kind kind, std::string text) { tokens_.push_back({kind, std::move(text), line_}); }

    // Expects pos_ on the opening quote and leaves it behind the closing one.
    void Quoted(char quote)
    {
        const int line = line_;
        std::size_t end = pos_ + 1;
        // A backslash takes the next character with it, so an escaped quote doesn't end the
        // literal. That step can carry end past the source, which is why both uses below are
        // clamped.
        while (end < s_.size() && s_[end] != quote && s_[end] != '\n')
            end += s_[end] == '\\' ? 2 : 1;
        const std::string body = s_.substr(pos_ + 1, std::min(end, s_.size()) - pos_ - 1);
        pos_ = std::min(end + 1, s_.size());
        if (quote == '"')
            tokens_.push_back({Kind::String, DecodeEscapes(body), line});
        else
            tokens_.push_back({Kind::Punctuation, "'", line});
    }

    // Expects pos_ on the quote after the R. For R"raw(50001 "quoted")raw" the closing mark is
    // built as )raw", so the inner quotes don't end the string. The body is kept as it stands,
    // without decoding escapes.
    void RawString()
    {
        const std::size_t open = s_.find('(', pos_);
        const std::string delimiter = ")" + s_.substr(pos_ + 1, open - pos_ - 1) + "\"";
        const std::size_t close = std::min(s_.find(delimiter, open), s_.size());
        const std::string body = s_.substr(open + 1, close - open - 1);
        tokens_.push_back({Kind::String, body, line_});
        line_ += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
        pos_ = std::min(close + delimiter.size(), s_.size());
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::vector<Token> tokens_;
};

// The code tokens: comments left out.
std::vector<Token> Code(const std::vector<Token>& tokens)
{
    // With the comments gone, neighbours in the code are neighbours in the vector. The checks at i
    // - 1 and i + 1 rely on this, and two literals with a comment between them are still joined.
    std::vector<Token> code;
    std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(code),
                 [](const Token& token) { return token.kind != Kind::Comment; });
    return code;
}

// The value of a plain decimal number, else -1: "50084" gives 50084, while "0x1F", "50'084" and
// "50084u" are refused.
int NumberValue(const std::string& text)
{
    // Six digits at most hold all the blocks and keep stoi from overflowing.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return -1;
    if (text.size() > 1 && text[0] == '0')
        return -1; // octal or padded: not how an ID is written
    return std::stoi(text);
}

// Adjacent string literals from index i on, joined; empty when token i is no string.
std::string StringAt(const std::vector<Token>& code, std::size_t i)
{
    std::string text;
    while (i < code.size() && code[i].kind == Kind::String)
        text += code[i++].text;
    return text;
}

// An index past the end gives false, so callers may look ahead without checking the size first.
bool IsPunctuation(const std::vector<Token>& code, std::size_t i, const char* text)
{
    return i < code.size() && code[i].kind == Kind::Punctuation && code[i].text == text;
}

// The string a constant is initialised with: "name = "..."" or "name[] = "..."".
std::string InitialiserOf(const std::vector<Token>& code, const std::string& name)
{
    // Looks through the whole file, so a constant may be defined after its use. A mention that no
    // string is assigned to, such as an argument in a call, is passed over, and the first one with
    // a string wins.
    for (std::size_t i = 0; i + 2 < code.size(); ++i) {
        if (code[i].kind != Kind::Identifier || code[i].text != name)
            continue;
        std::size_t j = i + 1;
        // Only empty brackets are skipped; an array with a written size doesn't match.
        if (IsPunctuation(code, j, "[") && IsPunctuation(code, j + 1, "]"))
            j += 2;
        if (IsPunctuation(code, j, "=") && j + 1 < code.size() && code[j + 1].kind == Kind::String)
            return StringAt(code, j + 1);
    }
    return {};
}

// The built-in text of a named ID: a constant named like it without "Id", or a call that passes the
// named ID and a string.
std::string BuiltInOfConstant(const std::vector<Token>& code, const std::string& constant)
{
    // Names are tried before calls. For kCaptionTextId the base is kCaptionText, and the names are
    // kCaptionText, kCaptionTextBuiltIn, kCaptionTextText and, with "Text" cut off,
    // kCaptionBuiltIn.
    std::vector<std::string> names;
    for (const char* suffix : {"Id", "ID"}) {
        const std::string tail = suffix;
        if (constant.size() > tail.size() && constant.compare(constant.size() - tail.size(), tail.size(), tail) == 0) {
            std::string base = constant.substr(0, constant.size() - tail.size());
            names.insert(names.end(), {base, base + "BuiltIn", base + "Text"});
            if (base.size() > 4 && base.compare(base.size() - 4, 4, "Text") == 0)
                names.push_back(base.substr(0, base.size() - 4) + "BuiltIn");
        }
    }
    for (const std::string& name : names) {
        if (std::string text = InitialiserOf(code, name); !text.empty())
            return text;
    }
    // No constant matched by name, so look for the ID followed by a comma. What comes next is
    // either the text itself or a constant whose initialiser holds it; if neither gives a text,
    // the search goes on to the next mention.
    for (std::size_t i = 0; i + 2 < code.size(); ++i) {
        if (code[i].kind != Kind::Identifier || code[i].text != constant || !IsPunctuation(code, i + 1, ","))
            continue;
        if (code[i + 2].kind == Kind::String)
            return StringAt(code, i + 2);
        if (code[i + 2].kind == Kind::Identifier) {
            if (std::string text = InitialiserOf(code, code[i + 2].text); !text.empty())
                return text;
        }
    }
    return {};
}

// "String" counts as well, so reads of user texts that name their section are recognised like
// those of a form.
bool IsSectionName(const std::string& text)
{
    return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const Block& block) { return text == block.section; });
}

// Adds a use for each number listed in the comment: "Text IDs: 50219-50221, 50223" gives 50219,
// 50220, 50221 and 50223. They carry no built-in text, and their line is the one the comment
// starts on. Only the first marker in a comment is read.
void AddMarkedIds(const Token& comment, const std::string& file, std::vector<TextUse>& uses)
{
    // The list ends at the first character that is no digit, blank, comma or hyphen, so other
    // words may follow it.
    static const std::regex marker(R"(Text IDs?:\s*([0-9][0-9 ,\-]*))");
    std::smatch match;
    if (!std::regex_search(comment.text, match, marker))
        return;
    static const std::regex item(R"(([0-9]+)(\s*-\s*([0-9]+))?)");
    const std::string list = match[1];
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
        const int first = std::stoi((*it)[1]);
        const int last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
        // A range may cover at most 1000 numbers. A wider one adds nothing at all, since the width
        // is tested before the first number, and neither does a range written backwards.
        for (int id = first; id <= last && last - first < 1000; ++id) {
            const std::string section = SectionOfId(id);
            if (!section.empty())
                uses.push_back({id, section, {}, {}, file, comment.line});
        }
    }
}

} // namespace

std::string SectionOfId(int id)
{
    // The exceptions go first, because they lie inside a block: 61005 would otherwise count as a
    // text of AboutForm.
    if (NotTextNumbers().count(id) != 0)
        return {};
    for (const Block& block : kBlocks) {
        if (id >= block.first && id <= block.last)
            return block.section;
    }
    return {};
}

const std::set<int>& NotTextNumbers()
{
    // 61005: the about box's version label shows the program file's version, not a text.
    static const std::set<int> kNumbers = {61005};
    return kNumbers;
}

// IDs listed in comments come first, then those in code, so the result is not ordered by line. An
// ID used twice is returned twice.
std::vector<TextUse> ScanSource(const std::string& source, const std::string& file)
{
    const std::vector<Token> tokens = Tokenizer(source).Run();
    std::vector<TextUse> uses;
    for (const Token& token : tokens) {
        if (token.kind == Kind::Comment)
            AddMarkedIds(token, file, uses);
    }
    const std::vector<Token> code = Code(tokens);
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i].kind != Kind::Number)
            continue;
        const int id = NumberValue(code[i].text);
        const std::string section = id < 0 ? std::string() : SectionOfId(id);
        if (section.empty())
            continue;
        TextUse use{id, section, {}, {}, file, code[i].line};
        // The plain case, as in UserText(50084, u"..."): a comma and then the text. Anything else
        // after the comma leaves builtIn empty.
        if (IsPunctuation(code, i + 1, ","))
            use.builtIn = StringAt(code, i + 2);
        // A read of a section names the section between the ID and the built-in text.
        if (IsSectionName(use.builtIn)) {
            // In ReadIniString(71004, u"EndDialog", u"...") the string found so far is the
            // section. Step over it and take the text after the next comma; if a variable stands
            // there, builtIn ends up empty.
            std::size_t next = i + 2;
            while (next < code.size() && code[next].kind == Kind::String)
                ++next;
            use.builtIn = IsPunctuation(code, next, ",") ? StringAt(code, next + 1) : std::string();
        }
        // Matches "kTitleId = 50003". A plain assignment such as "y = 50007" matches too, so
        // constant may hold the name of a variable.
        if (i >= 2 && IsPunctuation(code, i - 1, "=") && code[i - 2].kind == Kind::Identifier) {
            use.constant = code[i - 2].text;
            // A text beside the number wins over one found through the constant's name.
            if (use.builtIn.empty())
                use.builtIn = BuiltInOfConstant(code, use.constant);
        }
        uses.push_back(std::move(use));
    }
    return uses;
}

std::vector<std::filesystem::path> ClientSources(const std::filesystem::path& root)
{
    // These names are skipped only directly below root; a folder called "tools" further down is
    // still searched.
    static const std::set<std::string> kNotClient = {"tests", "bench", "tools", "build", "scripts", "resources"};
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Stops the iterator from entering the folder and must come before its next step.
            // Top-level folders whose names begin with "build" or a dot are left out as well.
            if (it.depth() == 0 && (kNotClient.count(name) != 0 || name.rfind("build", 0) == 0 || name[0] == '.'))
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (extension == ".cpp" || extension == ".h")
            files.push_back(it->path());
    }
    // The order of a directory walk is unspecified; sorting gives the results the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<TextUse> ScanSources(const std::filesystem::path& root)
{
    std::vector<TextUse> uses;
    for (const std::filesystem::path& path : ClientSources(root)) {
        // Binary mode passes the bytes on unchanged, where text mode would convert line ends on
        // Windows.
        std::ifstream in(path, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The path is made relative and written with forward slashes, so reports don't depend on
        // the platform or on where the source tree lies.
        std::vector<TextUse> found = ScanSource(source, std::filesystem::relative(path, root).generic_string());
        uses.insert(uses.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return uses;
}

} // namespace LanguageScan
