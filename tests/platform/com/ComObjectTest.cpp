/*
 * Checks the COM rules that ComObject must keep for a class with several interfaces: one identity,
 * queries along the interface chain, null on refusal, and destruction when the last reference
 * goes. Dog implements two separate interface branches, so conversions between them go through
 * QueryInterface. Its destructor raises a global counter, which lets the lifetime tests see the
 * moment of destruction.
 */
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

namespace {
struct IAnimal : IUnknown {
    LUMIVEX_INTERFACE_ID(0x4b1b0a10, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
    virtual int Legs() = 0;

protected:
    // Protected, so that nobody can delete an object through an interface pointer; its life ends
    // through Release.
    ~IAnimal() = default;
};

// BaseInterface names the parent, which is how a query for IAnimal finds its way to an object that
// lists only IDog.
struct IDog : IAnimal {
    LUMIVEX_INTERFACE_ID(0x4b1b0a11, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
    using BaseInterface = IAnimal;
    virtual int Barks() = 0;

protected:
    ~IDog() = default;
};

struct IOwner : IUnknown {
    LUMIVEX_INTERFACE_ID(0x4b1b0a12, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
    virtual int Pets() = 0;

protected:
    ~IOwner() = default;
};

// Dog does not implement this one, which makes it the interface to be refused.
struct IUnrelated : IUnknown {
    LUMIVEX_INTERFACE_ID(0x4b1b0a13, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);

protected:
    ~IUnrelated() = default;
};

// Shared by the tests, so a test that counts destructions sets it to 0 first.
int g_destroyed = 0;

class Dog : public ComObject<IDog, IOwner> {
public:
    ~Dog() override { ++g_destroyed; }
    int Legs() override { return 4; }
    int Barks() override { return 2; }
    int Pets() override { return 1; }
};
}  // namespace

TEST(ComObject, EveryInterfaceAnswersTheSameIdentity)
{
    CComPtr<Dog> dog = MakeComObject<Dog>();
    CComPtr<IUnknown> fromDog;
    CComPtr<IUnknown> fromOwner;
    CComPtr<IOwner> owner;
    ASSERT_EQ(dog->QueryInterface(&owner), S_OK);
    // Dog inherits IUnknown twice, through IDog and IOwner; the cast picks one branch.
    ASSERT_EQ(static_cast<IDog*>(dog.p)->QueryInterface(&fromDog), S_OK);
    ASSERT_EQ(owner->QueryInterface(&fromOwner), S_OK);
    // COM identity: a query for IUnknown must give the same raw pointer whichever interface it
    // starts from.
    EXPECT_EQ(fromDog.p, fromOwner.p);
    EXPECT_TRUE(owner.IsEqualObject(static_cast<IDog*>(dog.p)));
    EXPECT_EQ(owner->Pets(), 1);
}

TEST(ComObject, BaseInterfaceChainIsAnswered)
{
    CComPtr<Dog> dog = MakeComObject<Dog>();
    CComPtr<IAnimal> animal;
    ASSERT_EQ(dog->QueryInterface(&animal), S_OK);
    EXPECT_EQ(animal->Legs(), 4);
    CComQIPtr<IDog> back(animal);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Barks(), 2);
}

TEST(ComObject, UnknownInterfaceIsRefusedWithNull)
{
    CComPtr<Dog> dog = MakeComObject<Dog>();
    // Starts as a non-null dummy, so the check below proves that the refusal really wrote null.
    IUnrelated* unrelated = reinterpret_cast<IUnrelated*>(1);
    EXPECT_EQ(dog->QueryInterface(__uuidof(IUnrelated), reinterpret_cast<void**>(&unrelated)), E_NOINTERFACE);
    EXPECT_EQ(unrelated, nullptr);
    EXPECT_EQ(dog->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Neither failed query may leave a reference behind.
    EXPECT_EQ(dog->ReferenceCount(), 1u);
}

TEST(ComObject, ReferenceCountingDestroysAtZero)
{
    g_destroyed = 0;
    CComPtr<Dog> dog = MakeComObject<Dog>();
    EXPECT_EQ(dog->ReferenceCount(), 1u);
    {
        CComPtr<IOwner> owner;
        dog->QueryInterface(&owner);
        CComPtr<IAnimal> animal;
        dog->QueryInterface(&animal);
        // One reference each for dog, owner and animal; the inner two go at the end of the block.
        EXPECT_EQ(dog->ReferenceCount(), 3u);
    }
    EXPECT_EQ(dog->ReferenceCount(), 1u);
    EXPECT_EQ(g_destroyed, 0);
    dog = nullptr;
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObject, QueryingPointerMayBeAssignedItsOwnObject)
{
    g_destroyed = 0;
    CComPtr<Dog> dog = MakeComObject<Dog>();
    CComQIPtr<IOwner> owner(static_cast<IUnknown*>(static_cast<IDog*>(dog.p)));
    dog = nullptr;  // owner holds the only reference
    // The object's only reference is the one being replaced. The new reference has to be taken
    // before the old is released, or the count would touch 0 and destroy the object.
    owner = static_cast<IUnknown*>(owner.p);
    EXPECT_EQ(g_destroyed, 0);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->Pets(), 1);
    owner = static_cast<IUnknown*>(nullptr);
    EXPECT_EQ(g_destroyed, 1);
}
