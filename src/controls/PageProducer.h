// The report page producer: reads an HTML template and replaces every transparent tag
// "<#Name param=value ...>" by the text that its owner's tag handler gives, in the order in which the
// tags stand in the template. A tag for which the handler gives nothing becomes empty text.
//
// Tag syntax: "<#", the tag name (up to a blank or ">"), then parameters separated by blanks, each
// NAME=value, NAME="value with blanks" or a NAME alone (empty value), then ">". Inside a quoted value
// ">" does not end the tag. A "<#" without its ">" is copied as it stands.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

// The parameters of one tag in their written order; names are looked up without regard to case.
class TTagParams {
public:
    void Add(const QString& name, const QString& value) { params_.emplace_back(name, value); }
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    // The value of the first parameter of that name; empty when there is none.
    QString Value(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& Items() const { return params_; }

private:
    const QString* Find(const QString& name) const;

    std::vector<std::pair<QString, QString>> params_;
};

class TPageProducer {
public:
    // The tag event: the tag's name and parameters; ReplaceText starts empty for every tag.
    using THTMLTagEvent = std::function<void(const QString& TagString, const TTagParams& TagParams,
                                             QString& ReplaceText)>;

    QString HTMLFile;  // the template's path (UTF-8 text)
    THTMLTagEvent OnHTMLTag;

    // The template of HTMLFile with every tag replaced. Throws cxFileOpenError when the file can't
    // be read; the tag handler is then never called.
    QString Content() const;
    // The same for a template given as text.
    QString ContentFromString(const QString& text) const;
};

// A template file that can't be opened or read; what() names the file and the reason (UTF-8).
class cxFileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
