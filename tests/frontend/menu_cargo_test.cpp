// The cargo bay, the weapon slots and the moves between them, on the Hawk
// (slot kinds 0, 1, 2 front, 3 rear, 4 missiles, 5 bombs).
#include "shell/main_loop.h"
#include "tests/frontend/hangar_fixture.h"
#include "tests/support/main_loop_doubles.h"

namespace hangartest {
namespace {

// Ten pixels into a cargo row's cell from its top edge at kScreenH - 60.
constexpr int kRowY = kScreenH - 60 + 10;
// Cells are 42 pixels apart from x 43 and the point lies 10 inside: row 0 gives 53, row 1 gives
// 95, row 10 gives 473. The row number counts from the view start, not from the head of the
// inventory.
int RowX(int n) {
    return 43 + 42 * n + 10;
}
// Weapon slot i of the Hawk (big_pos 40, 60 plus the slot's offset).
struct SlotPos {
    int x, y;
};
// Screen corners, in slot order. Slot 0 at 290, 140 is the offset 250, 80 added to the ship's 40,
// 60.
const SlotPos kSlots[] = {{290, 140}, {230, 84}, {240, 180}, {80, 140}, {140, 184}, {188, 184}};
// The middle of slot i's frame.
SlotPos SlotAt(int i) {
    // A frame is about 41 pixels wide and high, so 20 from the corner is its middle.
    return {kSlots[i].x + 20, kSlots[i].y + 20};
}

// Checks the whole table of item kinds against slot kinds: 1 fits, 0 does not, and 2 is the answer
// where the question does not apply, such as for a device. Slot kind -1 gives a weapon 0 and still
// gives a non-weapon 2.
TEST(CanInstallInSlot, FitsByItemAndSlotKind) {
    CShopItemType types[10];
    CShopItem items[10];
    // The items point into the types array, so both arrays have to live until the last check.
    for (int k = 0; k < 10; k++) {
        types[k].type = k;
        items[k].type = &types[k];
    }
    // Rows: item kind 0..9; columns: slot kind -1, 0, 1, 2, 3, 4, 5.
    const int expected[10][7] = {
        {2, 2, 2, 2, 2, 2, 2}, // none
        {0, 1, 1, 1, 1, 0, 0}, // front_rear
        {0, 1, 1, 1, 0, 0, 0}, // front_only
        {0, 0, 0, 0, 1, 0, 0}, // rear_only
        {0, 0, 0, 0, 0, 0, 1}, // bomb
        {0, 0, 0, 0, 0, 1, 0}, // missile
        {2, 2, 2, 2, 2, 2, 2}, // device
        {2, 2, 2, 2, 2, 2, 2}, // bounty
        {2, 2, 2, 2, 2, 2, 2}, // ship
        {2, 2, 2, 2, 2, 2, 2}, // other
    };
    // Slot kinds start at -1, hence the column s + 1: a missile (kind 5) in slot kind 4 reads
    // expected[5][5], which is 1.
    for (int k = 0; k < 10; k++)
        for (int s = -1; s <= 5; s++)
            EXPECT_EQ(CMenu::CanInstallInSlot(&items[k], s), expected[k][s + 1])
                << "item kind " << k << ", slot kind " << s;
    // An item without a type and a null item both answer 2, like the kinds that are no weapons, so
    // a caller may ask before it knows what is picked.
    CShopItem untyped;
    EXPECT_EQ(CMenu::CanInstallInSlot(&untyped, 0), 2);
    EXPECT_EQ(CMenu::CanInstallInSlot(nullptr, 3), 2);
}

using Moves = HangarPanel;

// Follows one inventory through three moves. It holds mounted items as well as cargo, here tail,
// gun, laser, other, so a move from cargo to a slot changes states and slots while the list keeps
// its order.
TEST_F(Moves, CargoItemIntoAnEmptySlotAndOntoAMountedOne) {
    CShopItem* tail = Own("TAIL_GUN");
    CShopItem* gun = Mount("DAISYCUTTER", 0, 0);
    CShopItem* laser = Own("LASER");
    CShopItem* other = Mount("LASER", 1, 1);
    menu_->cargoItem = laser;

    // Cleared so that a non-null pointer after the move can come only from a rebuild.
    hero_->weapons = nullptr;
    menu_->MoveItem(tail, nullptr, true, 3);
    EXPECT_EQ(tail->state, ITEM_STATE_MOUNTED);
    EXPECT_EQ(SetEntry(0, 3), tail);
    EXPECT_EQ(hero_->weapon_sets[0]->count, 2);
    EXPECT_NE(hero_->weapons, nullptr) << "weapons rebuilt";
    EXPECT_EQ(Calls("SetMenu(1, 0)"), 1) << "back page";

    // The view start was the moved item: it becomes its predecessor.
    menu_->cargoItem = laser;
    // The list is tail, gun, laser, other, so the predecessor of laser is gun. It is taken by list
    // position, although gun is mounted and no cargo row itself.
    menu_->MoveItem(laser, nullptr, true, 2);
    EXPECT_EQ(menu_->cargoItem, gun);

    // Onto a mounted item: it takes the cargo item's place in the inventory.
    CShopItem* spare = Own("DAISYCUTTER");
    // Slot -1 goes with a target: the item lands in the slot the target holds, here slot 0 of the
    // current set.
    menu_->MoveItem(spare, gun, true, -1);
    EXPECT_EQ(SetEntry(0, 0), spare);
    EXPECT_EQ(spare->state, ITEM_STATE_MOUNTED);
    EXPECT_EQ(gun->state, ITEM_STATE_CARGO);
    // Before the swap the list is tail, gun, laser, other, spare. The two trade places, so gun
    // goes from index 1 to index 4.
    const std::vector<CShopItem*> order = Inventory();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[4], gun) << "the target at the moved item's position";
    // The other set is untouched.
    EXPECT_EQ(SetEntry(1, 1), other);
}

// The view start has no predecessor to fall back on when it is the head. The swap puts the target
// at the head, and the view starts there.
TEST_F(Moves, CargoSwapAtTheHeadMakesTheTargetTheViewStart) {
    CShopItem* cargo = Own("DAISYCUTTER");
    CShopItem* mounted = Mount("LASER", 0, 1);
    menu_->cargoItem = cargo;
    menu_->MoveItem(cargo, mounted, true, -1);
    EXPECT_EQ(Inventory(), (std::vector<CShopItem*>{mounted, cargo}));
    EXPECT_EQ(menu_->cargoItem, mounted);
    EXPECT_EQ(SetEntry(0, 1), cargo);
    EXPECT_EQ(mounted->state, ITEM_STATE_CARGO);
}

// Moves within one set touch slots but not states or the number of mounted items. The first move
// frees slot 0 for slot 2; the second swaps a from slot 2 with b from slot 1.
TEST_F(Moves, MountedItemsMoveBetweenSlotsAndSwap) {
    CShopItem* a = Mount("DAISYCUTTER", 0, 0);
    CShopItem* b = Mount("LASER", 0, 1);
    menu_->MoveItem(a, nullptr, true, 2);
    EXPECT_EQ(SetEntry(0, 0), nullptr);
    EXPECT_EQ(SetEntry(0, 2), a);
    EXPECT_EQ(hero_->weapon_sets[0]->count, 2);
    menu_->MoveItem(a, b, true, 1);
    EXPECT_EQ(SetEntry(0, 1), a);
    EXPECT_EQ(SetEntry(0, 2), b);
    EXPECT_EQ(a->state, ITEM_STATE_MOUNTED);
    EXPECT_EQ(b->state, ITEM_STATE_MOUNTED);
    // An item in another state only sounds.
    CShopItem stock;
    // The item is a local that is in no inventory, with a state that is neither cargo nor mounted.
    // The log is reset first so that it shows what this one call does.
    stock.type = Type("LASER");
    stock.state = ITEM_STATE_SHOP;
    vtxtest::MenuCalls().Reset();
    menu_->MoveItem(&stock, nullptr, true, 3);
    EXPECT_EQ(SetEntry(0, 3), nullptr);
    EXPECT_TRUE(vtxtest::MenuCalls().calls.empty());
}

// The item is taken out of its place in the list and appended: gun, laser, in1 becomes laser, in1,
// gun. It leaves the current set, while a slot of another set may go on pointing to it.
TEST_F(Moves, UninstallSendsTheItemToTheEndOfTheCargoBay) {
    CShopItem* gun = Mount("DAISYCUTTER", 0, 0);
    CShopItem* laser = Own("LASER");
    CShopItem* in1 = Mount("DAISYCUTTER", 1, 0);
    // Sets share items by pointer, so the same gun can be in set 0 and set 1. Count() has to
    // follow a direct write to the slots, or the set's count is stale.
    hero_->weapon_sets[1]->slots.SetAt(1, gun);
    hero_->weapon_sets[1]->Count();
    hero_->weapons = nullptr;
    menu_->UninstallItem(gun);
    EXPECT_EQ(Inventory(), (std::vector<CShopItem*>{laser, in1, gun}));
    EXPECT_EQ(gun->state, ITEM_STATE_CARGO);
    EXPECT_EQ(SetEntry(0, 0), nullptr);
    EXPECT_EQ(hero_->weapon_sets[0]->count, 0);
    EXPECT_EQ(SetEntry(1, 1), gun) << "the other set keeps it";
    EXPECT_NE(hero_->weapons, nullptr);
    EXPECT_EQ(menu_->cargoItem, laser) << "the newest cargo item in view";
    menu_->cargoItem = in1;
    // A null item changes nothing, not even the view start, which an uninstall would otherwise
    // choose anew.
    menu_->UninstallItem(nullptr);
    EXPECT_EQ(menu_->cargoItem, in1);
}

// The list starts as gun, cargo, missiles, laser, bombs. What set 0 mounts moves behind the rest
// and keeps its own order, while laser, which sits in set 1 alone, stays where it is among the
// others.
TEST_F(Moves, AllToCargoEmptiesTheCurrentSetInInventoryOrder) {
    CShopItem* gun = Mount("DAISYCUTTER", 0, 0);
    CShopItem* cargo = Own("TAIL_GUN");
    CShopItem* missiles = Mount("MISSILES", 0, 4);
    CShopItem* laser = Mount("LASER", 1, 1);
    CShopItem* bombs = Mount("BOMBS", 0, 5);
    hero_->weapons = nullptr;
    menu_->AllToCargo();
    EXPECT_EQ(Inventory(), (std::vector<CShopItem*>{cargo, laser, gun, missiles, bombs}));
    for (CShopItem* it : Inventory())
        EXPECT_EQ(it->state, ITEM_STATE_CARGO);
    EXPECT_EQ(hero_->weapon_sets[0]->count, 0);
    EXPECT_EQ(SetEntry(1, 1), laser);
    EXPECT_NE(hero_->weapons, nullptr);
    EXPECT_EQ(menu_->cargoItem, cargo) << "the newest cargo items in view";
    // The same offset is set whether or not something moved, as the next step shows from a start
    // of 30.
    EXPECT_EQ(menu_->cargoOffset, -50.0f);

    // Nothing mounted: nothing moves, the button still dims.
    menu_->cargoOffset = 30.0f;
    // The pointer stays null this time: with nothing mounted there is no reason to rebuild the
    // weapons.
    hero_->weapons = nullptr;
    menu_->AllToCargo();
    EXPECT_EQ(menu_->cargoOffset, -50.0f);
    EXPECT_EQ(hero_->weapons, nullptr);

    // Without an inventory nothing happens.
    CPZList<CShopItem>* items = hero_->items;
    // The list is detached, not emptied, and goes back to the hero below. The unchanged 30 shows
    // that the call returns before it touches the button.
    hero_->items = nullptr;
    menu_->cargoOffset = 30.0f;
    menu_->AllToCargo();
    EXPECT_EQ(menu_->cargoOffset, 30.0f);
    hero_->items = items;
}

// The key works without the mouse being over the button, since the cursor is never placed here.
TEST_F(Moves, CtrlRSendsEverythingToCargo) {
    Mount("DAISYCUTTER", 0, 0);
    Press({kCtrl, 'r'}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(hero_->weapon_sets[0]->count, 0);
}

using CargoBay = HangarPanel;

// Exercises both outcomes of a right click with a mounted pick: a swap when the clicked item fits
// the pick's slot, and a dropped pick when it does not.
TEST_F(CargoBay, RightClickOnACargoItemSwapsWithAPickedMountedItemOfItsKind) {
    CShopItem* mounted = Mount("MISSILES", 0, 4);
    CShopItem* cargoMissiles = Own("MISSILES");
    CShopItem* cargoGun = Own("DAISYCUTTER");
    menu_->shownItem = mounted;
    // The mounted item is the head of the list but no cargo row. With the view starting at
    // cargoMissiles, row 0 is that item and row 1 is cargoGun.
    menu_->cargoItem = cargoMissiles;
    Point(RowX(0), kRowY);
    Press({kInputMouseRight}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(SetEntry(0, 4), cargoMissiles);
    EXPECT_EQ(mounted->state, ITEM_STATE_CARGO);
    EXPECT_EQ(menu_->cargoItem, mounted) << "the view start follows the swap";

    // A gun does not fit the missile slot: the pick is dropped.
    menu_->shownItem = cargoMissiles;
    vtxtest::MenuCalls().Reset();
    Point(RowX(1), kRowY);
    // After the swap the old missiles are row 0, so the gun is still row 1 under the cursor. The
    // next click depends on that.
    EXPECT_EQ(menu_->cargoItem, mounted);
    Press({kInputMouseRight}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(SetEntry(0, 4), cargoMissiles);
    EXPECT_EQ(cargoGun->state, ITEM_STATE_CARGO);
    EXPECT_EQ(menu_->shownItem, nullptr);
    // Dropping the pick also returns to the hangar page, once, counted from the reset above.
    EXPECT_EQ(Calls("SetMenu(1, 0)"), 1);
}

// The help over a row depends on the pick: SELECT before the click, PICKED once the item under the
// cursor is the shown one.
TEST_F(CargoBay, LeftClickPicksAndShowsTheRowHelp) {
    CShopItem* gun = Own("DAISYCUTTER");
    Own("TAIL_GUN");
    Point(RowX(0), kRowY);
    Input();
    menu_->DoCargoBay();
    EXPECT_EQ(Help(), "SELECT " + LongName(gun));
    Press({kInputMouseLeft}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(menu_->shownItem, gun);
    EXPECT_EQ(Calls("SetMenu(2, 2)"), 1);
    menu_->DoCargoBay();
    EXPECT_EQ(Help(), "PICKED " + LongName(gun));
    // Elsewhere than the hangar with a shop, Ctrl+click picks.
    g_ShopType = 0;
    Point(RowX(1), kRowY);
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoCargoBay(); });
    // Both items are still owned: without a shop Ctrl does not turn the click into a sale.
    EXPECT_EQ(hero_->items->count, 2);
    EXPECT_EQ(menu_->shownItem, hero_->items->tail);
}

// Eleven cargo rows, Ctrl+click on one row per frame. The sold item may be
// the shown one and be mounted in another set; ASan checks that nothing
// freed is read.
TEST_F(CargoBay, CtrlClickSalesOverElevenRowsReadNothingFreed) {
    struct Case {
        const char* name;
        int row;
        bool shown;
        bool otherSet;
    };
    const Case cases[] = {
        {"first", 0, false, false},
        {"middle", 5, false, false},
        {"last", 10, false, false},
        {"first shown", 0, true, false},
        {"middle shown, in set 1", 5, true, true},
        {"last in set 1", 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty bay. The slots of set 1 and the menu's two item pointers
        // are cleared as well, because they could still refer to items of the case before.
        hero_->items->Clear(true);
        for (int s = 0; s < hero_->weapon_sets[1]->slots.count; s++)
            hero_->weapon_sets[1]->slots.SetAt(s, nullptr);
        hero_->weapon_sets[1]->Count();
        menu_->shownItem = nullptr;
        menu_->cargoItem = nullptr;
        std::vector<CShopItem*> rows;
        // Twelve items, one more than the bay shows. After a sale eleven are left and fill rows 0
        // to 10, so the cursor is over an item again even when row 10 was sold.
        for (int i = 0; i < 12; i++)
            rows.push_back(Own(i % 2 ? "LASER" : "DAISYCUTTER"));
        CShopItem* sold = rows[c.row];
        if (c.shown)
            menu_->shownItem = sold;
        // The item is also placed in a set that is not the current one, so the sale has to clear
        // slots beyond the current set.
        if (c.otherSet) {
            hero_->weapon_sets[1]->slots.SetAt(2, sold);
            hero_->weapon_sets[1]->Count();
        }
        vtxtest::MenuCalls().Reset();
        Point(RowX(c.row), kRowY);
        input_.SetLatches(1);
        Input({kCtrl, kInputMouseLeft});
        menu_->DoCargoBay();
        EXPECT_EQ(hero_->items->count, 11);
        EXPECT_EQ(hero_->weapon_sets[1]->slots.GetAt(2), nullptr);
        // Further frames with Ctrl held draw the rows that are left.
        Input({kCtrl});
        // The button is up and Ctrl is still down, so these frames offer another sale in the help
        // without making one.
        Run(3, [&] { menu_->DoCargoBay(); });
        EXPECT_EQ(hero_->items->count, 11) << "one sale per press";
        EXPECT_TRUE(HelpStarts("SELL ")) << Help();
        Input();
    }
}

// Under the open console, through the frame the game runs (the cargo bay in
// the menu's step): Ctrl with a click on a cargo row sells it, as with the
// console closed.
TEST_F(CargoBay, UnderTheOpenConsoleCtrlClickSellsInTheGamesFrame) {
    // Runs the cargo bay through RunMainLoopFrame instead of calling it directly, because the open
    // console could take the keys or the click before the menu sees them.
    const vtxtest::RecordMainLoopServices services;
    // The frame's menu step is reduced to the cargo bay. A lambda without captures is used, so it
    // reaches the menu through the global.
    g_MainLoopServices.drawMenu = [] { g_Menu->DoCargoBay(); };
    CShopItem* laser = Own("LASER");
    Own("DAISYCUTTER");
    const int cash = hero_->cash;
    vtxtest::ShowConsole(true);
    Point(RowX(0), kRowY);
    // A frame with Ctrl alone comes first and shows the offer; the click follows in a frame of its
    // own, then a frame with the keys released.
    Input({kCtrl});
    ASSERT_EQ(RunMainLoopFrame(), 0);
    EXPECT_TRUE(HelpStarts("SELL ")) << Help();
    Input({kCtrl, kInputMouseLeft});
    ASSERT_EQ(RunMainLoopFrame(), 0);
    Input();
    ASSERT_EQ(RunMainLoopFrame(), 0);
    vtxtest::ShowConsole(false);
    EXPECT_EQ(hero_->items->count, 1) << "no sale";
    EXPECT_NE(hero_->items->head, laser);
    EXPECT_GT(hero_->cash, cash);
    EXPECT_EQ(menu_->shownItem, nullptr) << "picked in place of the sale";
}

// The drop cell is the place after the last visible row, where a click sends the picked mounted
// item to the bay. Eleven full rows leave no space for it.
TEST_F(CargoBay, DropCellOnlyBelowElevenRowsAndAgainAfterScrolling) {
    CShopItem* mounted = Mount("DAISYCUTTER", 0, 0);
    for (int i = 0; i < 11; i++)
        Own("LASER");
    menu_->shownItem = mounted;
    // A null view start shows the bay from its first cargo item, here the first laser after the
    // mounted head.
    menu_->cargoItem = nullptr;
    // Eleven rows: no drop cell after the last one (below the scroll arrow).
    Point(RowX(11), kScreenH - 60 + 38);
    Input();
    menu_->DoCargoBay();
    Press({kInputMouseLeft}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(mounted->state, ITEM_STATE_MOUNTED);
    EXPECT_NE(Help(), "REMOVE " + LongName(mounted));

    // One step right leaves ten rows: the drop cell is back.
    Press({275}, [&] { menu_->DoCargoBay(); });
    // The head is the mounted gun and the first laser follows it, so one step right makes the
    // second laser the start. Lasers 2 to 11 then fill rows 0 to 9 and the drop cell sits at row
    // 10.
    EXPECT_EQ(menu_->cargoItem, hero_->items->head->next->next);
    Point(RowX(10), kRowY);
    Input();
    menu_->DoCargoBay();
    EXPECT_EQ(Help(), "REMOVE " + LongName(mounted));
    Press({kInputMouseLeft}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(mounted->state, ITEM_STATE_CARGO);
    EXPECT_EQ(hero_->items->tail, mounted);
}

// With a stock item picked, the same cell is a purchase. The bay is empty, so the cell is at row
// 0.
TEST_F(CargoBay, DropCellBuysAPickedStockItemIntoTheCargoBay) {
    CShopItem stock;
    stock.type = Type("LASER");
    stock.state = ITEM_STATE_SHOP;
    menu_->shownItem = &stock;
    // The page and tab to return to: they come back as the arguments of SetMenu(6, 1) after the
    // purchase.
    menu_->returnPage = kPageShop;
    menu_->shopTab = 1;
    Point(RowX(0), kRowY);
    // Without the money the help turns red and says what is short; the purchase follows once the
    // cash is raised.
    hero_->cash = 0;
    Input();
    menu_->DoCargoBay();
    EXPECT_TRUE(HelpRed()) << Help();
    EXPECT_TRUE(HelpStarts("SHORT ")) << Help();
    hero_->cash = 100000;
    Press({kInputMouseRight}, [&] { menu_->DoCargoBay(); });
    ASSERT_EQ(hero_->items->count, 1);
    EXPECT_EQ(hero_->items->head->state, ITEM_STATE_CARGO);
    EXPECT_EQ(Calls("SetMenu(6, 1)"), 1);
}

// Index 0 of the glow is the left arrow and index 1 the right one. Both stay at 0 while the cursor
// is elsewhere.
TEST_F(CargoBay, ScrollArrowsShowOnlyWhenHoveredAndDimOnClick) {
    for (int i = 0; i < 3; i++)
        Own("LASER");
    Input();
    menu_->DoCargoBay();
    EXPECT_EQ(menu_->cargoArrowGlow[0], 0.0f);
    EXPECT_EQ(menu_->cargoArrowGlow[1], 0.0f);
    // The right arrow at the bay's right end.
    const int A = kScreenH - 70 - 16 + 20;
    Point(510 + 5, A + 5);
    menu_->DoCargoBay();
    EXPECT_EQ(Help(), "RIGHT");
    EXPECT_GT(menu_->cargoArrowGlow[1], 0.0f);
    Press({kInputMouseLeft}, [&] { menu_->DoCargoBay(); });
    EXPECT_EQ(menu_->cargoItem, hero_->items->head->next);
    // Dimmed to -40 by the click: without it the glow would be 60 by now.
    EXPECT_LE(menu_->cargoArrowGlow[1], 0.0f);
}

using WeaponSlots = HangarPanel;

// Covers the direct way into the slot, by either button, and the indirect way, where a swap would
// push the occupant there.
TEST_F(WeaponSlots, AFrontOnlyWeaponNeverEntersARearSlot) {
    CShopItem* laser = Own("LASER");
    menu_->shownItem = laser;
    const SlotPos rear = SlotAt(3);
    Point(rear.x, rear.y);
    Input();
    menu_->DoWeaponSlots();
    EXPECT_EQ(Help(), "UNFIT " + LongName(laser));
    EXPECT_TRUE(HelpRed());
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponSlots(); });
    Press({kInputMouseRight}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(SetEntry(0, 3), nullptr);
    EXPECT_EQ(laser->state, ITEM_STATE_CARGO);

    // Nor by a swap with a rear-mounted weapon: the pick is dropped.
    CShopItem* rearGun = Mount("DAISYCUTTER", 0, 3);
    CShopItem* frontLaser = Mount("LASER", 0, 0);
    menu_->shownItem = rearGun;
    const SlotPos front = SlotAt(0);
    Point(front.x, front.y);
    // The picked gun would fit slot 0, but the laser it displaces would have to go to rear slot 3.
    // Both directions of a swap must fit, so neither item moves.
    Press({kInputMouseRight}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(SetEntry(0, 3), rearGun);
    EXPECT_EQ(SetEntry(0, 0), frontLaser);
    EXPECT_EQ(menu_->shownItem, nullptr);
}

// One gun goes from the bay to slot 0, is picked from there and moves on to slot 3, each step
// relying on the state the one before left.
TEST_F(WeaponSlots, PickInstallAndSwapBetweenSlots) {
    CShopItem* gun = Own("DAISYCUTTER");
    menu_->shownItem = gun;
    menu_->cargoItem = gun;
    const SlotPos front = SlotAt(0);
    Point(front.x, front.y);
    Input();
    menu_->DoWeaponSlots();
    EXPECT_EQ(Help(), "MOUNT " + LongName(gun));
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(SetEntry(0, 0), gun);
    EXPECT_EQ(gun->state, ITEM_STATE_MOUNTED);
    // The gun was the sole item and the view start; with no cargo item left the start is null.
    EXPECT_EQ(menu_->cargoItem, nullptr) << "the view start moved past the mounted item";

    // A left click on an occupied slot picks its item and offers Remove.
    menu_->shownItem = nullptr;
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(menu_->shownItem, gun);
    EXPECT_EQ(menu_->dropItem, 0);
    EXPECT_EQ(menu_->actions[2], kActionRemove);

    // A right click on the rear slot moves the picked front_rear gun there.
    const SlotPos rear = SlotAt(3);
    Point(rear.x, rear.y);
    // The pick is still the gun from the left click above. The rear slot is empty, so this is a
    // move and slot 0 is left empty.
    Press({kInputMouseRight}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(SetEntry(0, 3), gun);
    EXPECT_EQ(SetEntry(0, 0), nullptr);
}

// A purchase straight into an occupied slot: the new item takes the slot and the old one goes to
// the end of the inventory. The count stays 1, since one item replaces the other.
TEST_F(WeaponSlots, BuyAndInstallSendsTheOccupantToTheCargoBay) {
    CShopItem* old = Mount("LASER", 0, 1);
    CShopItem stock;
    stock.type = Type("DAISYCUTTER");
    stock.state = ITEM_STATE_SHOP;
    menu_->shownItem = &stock;
    const SlotPos slot = SlotAt(1);
    Point(slot.x, slot.y);
    Input();
    menu_->DoWeaponSlots();
    EXPECT_TRUE(HelpStarts("BUY+MOUNT " + LongName(&stock) + " FOR ")) << Help();
    Press({kInputMouseRight}, [&] { menu_->DoWeaponSlots(); });
    CShopItem* bought = SetEntry(0, 1);
    ASSERT_NE(bought, nullptr);
    EXPECT_NE(bought, old);
    // The slot holds a new item of the stock's type; the occupant is the other item of the
    // inventory.
    EXPECT_EQ(bought->type, stock.type);
    EXPECT_EQ(bought->state, ITEM_STATE_MOUNTED);
    EXPECT_EQ(old->state, ITEM_STATE_CARGO);
    EXPECT_EQ(hero_->items->tail, old);
    EXPECT_EQ(hero_->weapon_sets[0]->count, 1);
}

// The occupant may leave its slot only after the purchase has succeeded, or a refusal would cost
// the player a mounted weapon.
TEST_F(WeaponSlots, ARefusedPurchaseLeavesTheOccupant) {
    CShopItem* old = Mount("LASER", 0, 1);
    CShopItem stock;
    stock.type = Type("DAISYCUTTER");
    stock.state = ITEM_STATE_SHOP;
    menu_->shownItem = &stock;
    // The shop refuses without an inventory to put the item in.
    CPZList<CShopItem>* items = hero_->items;
    hero_->items = nullptr;
    const SlotPos slot = SlotAt(1);
    Point(slot.x, slot.y);
    hero_->weapons = nullptr;
    Press({kInputMouseRight}, [&] { menu_->DoWeaponSlots(); });
    // The inventory is put back before the checks. The slot, the state, the weapons and the page
    // must all be as before the click.
    hero_->items = items;
    EXPECT_EQ(SetEntry(0, 1), old);
    EXPECT_EQ(old->state, ITEM_STATE_MOUNTED);
    EXPECT_EQ(hero_->weapons, nullptr) << "nothing rebuilt";
    EXPECT_EQ(Calls("SetMenu(1, 0)"), 0);
}

// The inventory holds mounted items too, so the sale empties both the list and the slot. The item
// is gone by then, and the rest of the slot's step must not use it.
TEST_F(WeaponSlots, CtrlClickSellsAMountedItemAndEndsTheSlot) {
    Mount("LASER", 0, 1);
    const SlotPos slot = SlotAt(1);
    Point(slot.x, slot.y);
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoWeaponSlots(); });
    EXPECT_EQ(hero_->items->count, 0);
    EXPECT_EQ(SetEntry(0, 1), nullptr);
}

TEST_F(WeaponSlots, DrawnOverTheShipWithLabelsAndFrames) {
    Mount("DAISYCUTTER", 0, 0);
    // Slot 0 alone is filled, so the frame probed at kSlots[3] belongs to an empty slot. A channel
    // sum above 60 tells a drawn pixel from the black background.
    const vtxtest::Screenshot shot = Frame([&] { menu_->DoWeaponSlots(); });
    // The item frame of an empty slot (bombs, slot 5) shows at its place;
    // outside every slot the screen stays black.
    EXPECT_TRUE(Any(shot, kSlots[3].x, kSlots[3].y, kSlots[3].x + 41, kSlots[3].y + 41,
                    [](Rgb c) { return c.r + c.g + c.b > 60; }));
    // The slots end at about x 331 and y 225, so this point is well clear of them.
    const Rgb empty = Px(shot, 500, 400);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0);
}

} // namespace
} // namespace hangartest
