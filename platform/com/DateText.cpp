// Dates: day numbers to calendar dates and back, and their text in the locale's short date and time.
#include <cmath>
#include <cwctype>

#include "OleAutoInternal.h"

namespace {
constexpr long kUnixDayOfDate0 = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr int kSecondsPerDay = 86400;
constexpr int kTwoDigitYearPivot = 30;  // "29" is 2029, "30" is 1930
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long year, int month, int day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no later month.
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 gives the days before month m, with March as 0. December is m = 9, so 1379
    // / 5 = 275, and the 30th is day 304 of the year.
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. 1899-12-30 has era 4 and day of era 109511, so 584388 +
    // 109511 - 719468 = -25569, which is kUnixDayOfDate0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March. -25569 becomes 693899, then
// era 4, year of era 299, day of year 304 and month index 9, which is 1899-12-30.
void CivilFromDays(long days, DateParts* parts)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last term matters only on
    // the era's final day, 146096, which would otherwise count as year 400 instead of 399.
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    parts->day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    parts->month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // The month must be set before this line, because January and February move on to the next
    // calendar year.
    parts->year = static_cast<int>(yearOfEra + era * 400 + (parts->month <= 2));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, as it indexes the table; DateFromParts tests it before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::wstring Padded(int value, size_t width)
{
    std::wstring digits = std::to_wstring(value);
    // Only ever lengthens: 7 with width 2 gives "07", while a longer number keeps all its digits.
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), L'0');
    return digits;
}

// The locale's pattern letters: d M y for the date, h (12 hours) H m s and tt for the time.
std::wstring FormatPattern(const wchar_t* pattern, const DateParts& parts, const LocaleInfo& locale)
{
    std::wstring text;
    for (const wchar_t* c = pattern; *c;) {
        const wchar_t letter = *c;
        // Quoted text is copied without its quotes and its letters are not read as fields. A
        // missing closing quote makes the rest of the pattern literal.
        if (letter == L'\'') {
            for (++c; *c && *c != L'\''; ++c)
                text += *c;
            if (*c)
                ++c;
            continue;
        }
        size_t run = 0;
        while (c[run] == letter)
            ++run;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
        // One letter shows the number as it is, two or more with a leading zero.
        const auto field = [run](int value) { return Padded(value, run >= 2 ? 2 : 1); };
        switch (letter) {
        case L'd':
            text += field(parts.day);
            break;
        case L'M':
            text += field(parts.month);
            break;
        case L'y':
            // For 2005, "y" gives "5", "yy" gives "05" and three or more letters give "2005".
            text += run <= 2 ? Padded(parts.year % 100, run) : Padded(parts.year, 4);
            break;
        case L'h':
            text += field(hour12);
            break;
        case L'H':
            text += field(parts.hour);
            break;
        case L'm':
            text += field(parts.minute);
            break;
        case L's':
            text += field(parts.second);
            break;
        case L't': {
            const std::wstring designator = parts.hour < 12 ? locale.morning : locale.afternoon;
            text += run >= 2 ? designator : designator.substr(0, 1);
            break;
        }
        default:
            text.append(run, letter);
            break;
        }
        c += run;
    }
    // A locale without designators leaves no blank where "tt" stood.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

// A forward cursor over a null-terminated text that it does not own. Take and TakeWord stay in
// place on failure, but Number may already have moved past digits, so a caller that wants to try
// another form must save Position and Rewind to it.
class DateReader {
public:
    explicit DateReader(const OLECHAR* text) : m_c(text) {}

    void SkipBlanks()
    {
        while (std::iswspace(*m_c))
            ++m_c;
    }
    bool AtEnd() const { return *m_c == L'\0'; }
    bool Take(wchar_t expected)
    {
        if (*m_c != expected)
            return false;
        ++m_c;
        return true;
    }
    // A number of 1 to maxDigits digits; digits counts what was read.
    bool Number(int maxDigits, int* value, int* digits = nullptr)
    {
        int count = 0;
        int result = 0;
        while (*m_c >= L'0' && *m_c <= L'9' && count < maxDigits) {
            result = result * 10 + (*m_c++ - L'0');
            ++count;
        }
        // A further digit after maxDigits is a failure, so "123" read with two digits is refused
        // instead of being split into 12 and 3.
        if (count == 0 || (*m_c >= L'0' && *m_c <= L'9'))
            return false;
        *value = result;
        if (digits)
            *digits = count;
        return true;
    }
    bool TakeWord(const wchar_t* word)
    {
        // A locale without a designator must match nothing; an empty word would otherwise match
        // everywhere and turn each time into a morning one.
        if (word == nullptr || *word == L'\0')
            return false;
        const OLECHAR* c = m_c;
        for (; *word; ++word, ++c) {
            if (std::towlower(*c) != std::towlower(*word))
                return false;
        }
        m_c = c;
        return true;
    }
    const OLECHAR* Position() const { return m_c; }
    void Rewind(const OLECHAR* position) { m_c = position; }

private:
    const OLECHAR* m_c;
};

// Writes to parts only after every check has passed. Hour and minute are required, seconds are
// read only after a second colon, and the designator is optional.
bool ReadTime(DateReader& reader, const LocaleInfo& locale, DateParts* parts)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!reader.Number(2, &hour) || !reader.Take(L':') || !reader.Number(2, &minute))
        return false;
    if (reader.Take(L':') && !reader.Number(2, &second))
        return false;
    reader.SkipBlanks();
    bool morning = false;
    bool afternoon = false;
    if (reader.TakeWord(locale.morning) || reader.TakeWord(L"AM"))
        morning = true;
    else if (reader.TakeWord(locale.afternoon) || reader.TakeWord(L"PM"))
        afternoon = true;
    if (minute > 59 || second > 59)
        return false;
    if (morning || afternoon) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
        hour = hour % 12 + (afternoon ? 12 : 0);
    } else if (hour > 23) {
        return false;
    }
    parts->hour = hour;
    parts->minute = minute;
    parts->second = second;
    return true;
}

int FullYear(int year, int digits)
{
    // The digits typed decide, not the value: "50" is 1950, but "0050" stays year 50, which
    // DateFromParts then refuses.
    if (digits > 2)
        return year;
    return year < kTwoDigitYearPivot ? 2000 + year : 1900 + year;
}

bool ReadIsoDate(DateReader& reader, DateParts* parts)
{
    // Four year digits are required, so "24-05-06" is left to the locale's order. A failed attempt
    // may already have filled some parts, which the caller has to reset.
    int digits = 0;
    return reader.Number(4, &parts->year, &digits) && digits == 4 && reader.Take(L'-') &&
           reader.Number(2, &parts->month) && reader.Take(L'-') && reader.Number(2, &parts->day);
}

// Three numbers in the order of the locale's short date, joined by its separator.
bool ReadLocaleDate(DateReader& reader, const LocaleInfo& locale, DateParts* parts)
{
    wchar_t order[3] = {};
    wchar_t separator = L'/';
    int fields = 0;
    // Each run of one letter counts as a single field, so "dd.MM.yyyy" gives the order d, M, y
    // with the separator '.'. A pattern with a fourth field, or fewer than three, is refused.
    for (const wchar_t* c = locale.shortDate; *c; ++c) {
        if (*c == L'd' || *c == L'M' || *c == L'y') {
            if (fields == 0 || order[fields - 1] != *c) {
                if (fields == 3)
                    return false;
                order[fields++] = *c;
            }
        } else {
            separator = *c;
        }
    }
    if (fields != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !reader.Take(separator))
            return false;
        int value = 0;
        int digits = 0;
        if (!reader.Number(order[i] == L'y' ? 4 : 2, &value, &digits))
            return false;
        if (order[i] == L'd')
            parts->day = value;
        else if (order[i] == L'M')
            parts->month = value;
        else
            parts->year = FullYear(value, digits);
    }
    return true;
}
}  // namespace

// Both ends belong to the range. NaN fails the comparisons, so it never reaches the conversion to
// whole numbers.
bool IsDateInRange(double date) { return date >= kMinDate && date <= kMaxDate; }

bool DatePartsFromDate(double date, DateParts* parts)
{
    if (!IsDateInRange(date))
        return false;
    // The whole part is the day and the fraction's size is the time, also below zero, so trunc is
    // needed and not floor: -1.25 is day -1 at 6:00, or 21600 seconds.
    double day = std::trunc(date);
    long seconds = std::lround(std::fabs(date - day) * kSecondsPerDay);
    // A time that rounds up to midnight is the next calendar day, which for negative dates is the day
    // number nearer zero (the fraction counts away from day 0).
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        day += 1;
    }
    CivilFromDays(static_cast<long>(day) + kUnixDayOfDate0, parts);
    parts->hour = static_cast<int>(seconds / 3600);
    parts->minute = static_cast<int>(seconds / 60 % 60);
    parts->second = static_cast<int>(seconds % 60);
    return true;
}

HRESULT DateFromParts(const DateParts& parts, double* date)
{
    // The month is tested before DaysInMonth uses it as an index.
    RETURN_HR_IF(E_INVALIDARG, parts.year < kMinYear || parts.year > kMaxYear || parts.month < 1 ||
                                   parts.month > 12 || parts.day < 1 ||
                                   parts.day > DaysInMonth(parts.year, parts.month));
    RETURN_HR_IF(E_INVALIDARG, parts.hour < 0 || parts.hour > 23 || parts.minute < 0 || parts.minute > 59 ||
                                   parts.second < 0 || parts.second > 59);
    const double day = static_cast<double>(DaysFromCivil(parts.year, parts.month, parts.day) - kUnixDayOfDate0);
    // The fraction points away from zero to match DatePartsFromDate: 18:00 is 0.75, giving 1.75 on
    // day 1 and -1.75 on day -1.
    const double time = (parts.hour * 3600 + parts.minute * 60 + parts.second) / static_cast<double>(kSecondsPerDay);
    *date = day >= 0 ? day + time : day - time;
    return S_OK;
}

std::wstring TextFromDate(double date, const LocaleInfo& locale, ULONG flags)
{
    DateParts parts;
    // A date out of range gives an empty text, not an error.
    if (!DatePartsFromDate(date, &parts))
        return std::wstring();
    // Midnight on an ordinary day shows the date alone: 2.0 gives only 1900-01-01, and 2.5 adds
    // 12:00.
    const bool hasTime = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
    const bool isDay0 = parts.year == 1899 && parts.month == 12 && parts.day == 30;
    // Day 0 is no date of its own: it shows the time alone, midnight included.
    bool showTime = hasTime || isDay0 || (flags & VAR_TIMEVALUEONLY) != 0;
    bool showDate = !isDay0 && (flags & VAR_TIMEVALUEONLY) == 0;
    // Tested last, so it wins when both flags are set and shows the date even for day 0.
    if (flags & VAR_DATEVALUEONLY) {
        showDate = true;
        showTime = false;
    }
    std::wstring text;
    if (showDate)
        text = FormatPattern(locale.shortDate, parts, locale);
    if (showTime) {
        if (!text.empty())
            text += L' ';
        text += FormatPattern(locale.timeFormat, parts, locale);
    }
    return text;
}

// Tries an ISO date, then the locale's short date, then a time alone. The result is written only
// on success.
HRESULT ParseDateText(const OLECHAR* text, const LocaleInfo& locale, double* date)
{
    RETURN_HR_IF(E_INVALIDARG, text == nullptr || date == nullptr);
    DateReader reader(text);
    reader.SkipBlanks();
    DateParts parts;
    const OLECHAR* start = reader.Position();
    bool haveDate = ReadIsoDate(reader, &parts);
    if (!haveDate) {
        // The failed attempt may have moved the cursor and filled parts, so both start over before
        // the next form is tried.
        reader.Rewind(start);
        parts = DateParts{};
        haveDate = ReadLocaleDate(reader, locale, &parts);
    }
    if (!haveDate) {
        reader.Rewind(start);
        parts = DateParts{};
    }
    reader.SkipBlanks();
    bool haveTime = false;
    // Whatever follows the date must be a time. The 'T' of "2024-05-06T07:08" is optional, and is
    // accepted only after a date.
    if (!reader.AtEnd()) {
        if (haveDate)
            reader.Take(L'T');
        haveTime = ReadTime(reader, locale, &parts);
        RETURN_HR_IF(DISP_E_TYPEMISMATCH, !haveTime);
        reader.SkipBlanks();
    }
    // Refuses leftover characters, and also a text that is empty or all blanks, which yields
    // neither date nor time.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, !reader.AtEnd() || (!haveDate && !haveTime));
    const HRESULT hr = DateFromParts(parts, date);
    // The readers check the shape, not the calendar: "2023-02-30" reads well and fails only in
    // DateFromParts. Its error becomes a type mismatch, like other unreadable text.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, FAILED(hr));
    return S_OK;
}
