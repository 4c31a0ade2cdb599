#pragma once
// Status pictures: the small picture beside each value element of the page and its tooltip title, chosen
// from the status word, the entry's class flags and cycle time, the dialog type and the DTM state, and
// the background colour of the value element. The page stylesheet puts the picture in the label beside
// the element, the offline table stylesheet gives it the id "<display reference>_Status".
#include <string>

#include "platform/browser/MsHtml.h"
#include "platform/win/WinTypes.h"

// One row of the rule table: the picture, the title's key and English text, the background colour.
struct SStatusPictureRule {
    const wchar_t* picture;
    const wchar_t* titleKey;
    const wchar_t* titleText;
    const wchar_t* background;
    // Row 1 shows the value after the title; rows 5 and 6 the cycle time in place of the first "%d".
    bool showsValue;
    bool showsCycle;
};

// The row for these inputs, the write-only override applied.
SStatusPictureRule ChooseStatusPictureRule(ULONG status, ULONG classFlags, ULONG cycleTime, LONG dialogType,
                                           LONG dtmState);
// The text with its first "%d" replaced by the number in decimal; the rest is left as written.
std::wstring ReplaceFirstNumberMark(std::wstring text, ULONG number);

template <class T>
class CStatusPictures {
public:
    // The picture in the label beside the value element. E_FAIL without an element or without the label
    // structure around it; S_OK also when no label holds a picture.
    virtual HRESULT UpdateStatusPicture(IHTMLElement* element, long index);
    // The picture with the id "%u_Status" of the entry's display reference; none: S_OK.
    virtual HRESULT UpdateStatusImageById(IHTMLElement* element, long index);

protected:
    CStatusPictures() = default;
    ~CStatusPictures() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // Sets picture and title on the picture element and the colour on the value element.
    void ApplyStatusPicture(IHTMLElement* picture, IHTMLElement* element, long index, bool fromCache);
    // The value to show after "Invalid Value: ": never a password's; the rejected edit when one is cached.
    std::wstring InvalidValueText(IHTMLElement* element, ULONG id, bool fromCache);
};
