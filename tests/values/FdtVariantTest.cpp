// The system's VARIANT wrapper.
#include <gtest/gtest.h>

#include <memory>

#include "FDT_Toolkit/values/FdtVariant.h"
#include "ValueTestSupport.h"

namespace {

TEST(CFdtVariant, ConstructorsGiveTheirTypes)
{
    const CFdtVariant empty;
    EXPECT_EQ(empty.vt, VT_EMPTY);
    // 4000000000 is above the largest LONG, 2147483647, so it would turn negative if it were
    // stored as VT_I4.
    const CFdtVariant unsignedNumber(ULONG{4000000000u});
    EXPECT_EQ(unsignedNumber.vt, VT_UI4);
    EXPECT_EQ(unsignedNumber.ulVal, 4000000000u);
    const CFdtVariant signedNumber(LONG{-5});
    EXPECT_EQ(signedNumber.vt, VT_I4);
    EXPECT_EQ(signedNumber.lVal, -5);

    const wchar_t original[] = L"Tag";
    const CFdtVariant text(original);
    EXPECT_EQ(text.vt, VT_BSTR);
    // The variant needs a BSTR of its own, because clearing it frees bstrVal, and a plain
    // character array must not be freed that way.
    EXPECT_NE(text.bstrVal, original);
    EXPECT_EQ(TextOf(text), L"Tag");
    // A null text still gives VT_BSTR, which keeps it distinct from an empty variant.
    const CFdtVariant noText(static_cast<const OLECHAR*>(nullptr));
    EXPECT_EQ(noText.vt, VT_BSTR);
    EXPECT_EQ(noText.bstrVal, nullptr);
}

TEST(CFdtVariant, CopiesOwnTheirContentAndDeleteThroughTheirBase)
{
    struct Derived : CFdtVariant {
        using CFdtVariant::CFdtVariant;
    };
    std::unique_ptr<CFdtVariant> held = std::make_unique<Derived>(L"held");
    CFdtVariant copy(*held);
    // Deletes a Derived through a CFdtVariant pointer, which C++ defines only with a virtual
    // destructor. The copy is read afterwards, so it cannot share the source's BSTR.
    held.reset();
    EXPECT_EQ(TextOf(copy), L"held");

    CFdtVariant assigned;
    assigned = copy;
    EXPECT_NE(assigned.bstrVal, copy.bstrVal);
    assigned = 7;
    EXPECT_EQ(assigned.vt, VT_I4);
    EXPECT_EQ(assigned.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(assigned), L"7");
}

}  // namespace
