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

namespace {
// Two interfaces that extend one base, as two dual interfaces extend IDispatch.
struct ICat : IAnimal {
    LUMIVEX_INTERFACE_ID(0x4b1b0a14, 0x1111, 0x4a4a, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07);
    using BaseInterface = IAnimal;
    virtual int Purrs() = 0;

protected:
    ~ICat() = default;
};

// Implementations that bring their interfaces along, as the toolkit's levels do.
class DogPart : public IDog {
public:
    int Legs() override { return 4; }
    int Barks() override { return 2; }
};
class CatPart : public ICat {
public:
    int Legs() override { return 3; }
    int Purrs() override { return 5; }
};

// One object with the interfaces of its parts, answering from the list it is given.
template <class List>
class Household final : public DogPart, public CatPart, public IOwner {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override { return List::Query(this, riid, object); }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    int Pets() override { return 2; }

    ULONG references = 1;
};

template <class List>
void ExpectOrder(const char* name, int legsOfIAnimal, void* expectedIdentity(Household<List>&))
{
    SCOPED_TRACE(name);
    Household<List> house;
    IAnimal* animal = nullptr;
    ASSERT_EQ(house.QueryInterface(__uuidof(IAnimal), reinterpret_cast<void**>(&animal)), S_OK);
    EXPECT_EQ(animal->Legs(), legsOfIAnimal);
    animal->Release();
    IUnknown* identity = nullptr;
    ASSERT_EQ(house.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(static_cast<void*>(identity), expectedIdentity(house));
    // Every entry, and the base of each, leads back to the same identity.
    for (REFIID riid : {__uuidof(IDog), __uuidof(ICat), __uuidof(IOwner), __uuidof(IAnimal)}) {
        IUnknown* answered = nullptr;
        ASSERT_EQ(house.QueryInterface(riid, reinterpret_cast<void**>(&answered)), S_OK);
        IUnknown* back = nullptr;
        ASSERT_EQ(answered->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
        EXPECT_EQ(back, identity);
        back->Release();
        answered->Release();
    }
    identity->Release();
    EXPECT_EQ(house.references, 1u);
}
}  // namespace

TEST(InterfaceList, TheEarlierEntryAnswersASharedBaseAndTheFirstIsTheIdentity)
{
    using DogFirst = InterfaceList<IDog, ICat, IOwner>;
    using CatFirst = InterfaceList<ICat, IDog, IOwner>;
    using OwnerFirst = InterfaceList<IOwner, IDog, ICat>;
    ExpectOrder<DogFirst>("dog first", 4, [](Household<DogFirst>& h) -> void* { return static_cast<IDog*>(&h); });
    ExpectOrder<CatFirst>("cat first", 3, [](Household<CatFirst>& h) -> void* { return static_cast<ICat*>(&h); });
    ExpectOrder<OwnerFirst>("owner first", 4,
                            [](Household<OwnerFirst>& h) -> void* { return static_cast<IOwner*>(&h); });
}

TEST(InterfaceList, AnUnlistedInterfaceOrNoOutPointerIsRefusedWithoutAReference)
{
    // IOwner is a base of the object but not in the list: not answered.
    using Pets = InterfaceList<IDog, ICat>;
    Household<Pets> house;
    struct Case {
        const char* name;
        const IID* riid;
    };
    for (const Case& c : {Case{"unrelated", &__uuidof(IUnrelated)}, Case{"not listed", &__uuidof(IOwner)}}) {
        SCOPED_TRACE(c.name);
        void* answered = &house;
        EXPECT_EQ(house.QueryInterface(*c.riid, &answered), E_NOINTERFACE);
        EXPECT_EQ(answered, nullptr);
    }
    EXPECT_EQ(house.QueryInterface(__uuidof(IDog), nullptr), E_POINTER);
    EXPECT_EQ(house.references, 1u);
}

TEST(InterfaceList, ThenAppendsEntriesThatAnswerAfterTheFirstOnes)
{
    using Pets = InterfaceList<IDog>;
    using WithOwner = Pets::Then<ICat, IOwner>;
    Household<WithOwner> house;
    IAnimal* animal = nullptr;
    ASSERT_EQ(house.QueryInterface(__uuidof(IAnimal), reinterpret_cast<void**>(&animal)), S_OK);
    EXPECT_EQ(animal->Legs(), 4);
    animal->Release();
    IOwner* owner = nullptr;
    ASSERT_EQ(house.QueryInterface(__uuidof(IOwner), reinterpret_cast<void**>(&owner)), S_OK);
    EXPECT_EQ(owner->Pets(), 2);
    owner->Release();
    EXPECT_EQ(house.references, 1u);
}
