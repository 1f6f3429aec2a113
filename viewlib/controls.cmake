# The input controls, buttons, balloon, search and certificate-key dialogs of the views.
set_target_properties(viewlib PROPERTIES AUTOMOC ON)
target_sources(viewlib PRIVATE
    controls/CaDialogs.cpp
    controls/CellEditors.cpp
    controls/CheckBoxes.cpp
    controls/Compositing.cpp
    controls/DateEdit.cpp
    controls/DateRules.cpp
    controls/EditRules.cpp
    controls/ImageButton.cpp
    controls/IntelligentSearch.cpp
    controls/MonthCalendar.cpp
    controls/MsgHint.cpp
    controls/Panels.cpp
    controls/PopControl.cpp
    controls/ResultWindow.cpp
    controls/SlotGuard.cpp
    controls/SpeedButton.cpp
    controls/UlvComboBox.cpp
    controls/UlvEdit.cpp
    controls/VertList.cpp
    controls/ViewAccessors.cpp
    controls/ViewHelpers.cpp
    controls/WindowPlace.cpp)
# The search matches pinyin initials with the persons' matcher; the address drop-down reads the
# address tree; money is rtl's exact Currency.
target_link_libraries(viewlib PUBLIC rtl codedict_api PRIVATE pinyin)
# Whether an X desktop composites translucent windows, and where a window lies, is asked of the
# X server itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ULV_XCB IMPORTED_TARGET xcb)
if(ULV_XCB_FOUND)
    target_link_libraries(viewlib PRIVATE PkgConfig::ULV_XCB)
    set_source_files_properties(controls/Compositing.cpp controls/WindowPlace.cpp PROPERTIES
        COMPILE_DEFINITIONS ULV_WITH_XCB SKIP_UNITY_BUILD_INCLUSION ON)
endif()

viewlib_test(viewlib_controls_tests ALONE
    SOURCES
        controls/tests/ButtonsTest.cpp
        controls/tests/CaDialogsTest.cpp
        controls/tests/CellEditorsTest.cpp
        controls/tests/ComboBoxTest.cpp
        controls/tests/ControlsTestMain.cpp
        controls/tests/DateTest.cpp
        controls/tests/EditTest.cpp
        controls/tests/PlacementTest.cpp
        controls/tests/ScreenshotsTest.cpp
        controls/tests/SearchTest.cpp
        controls/tests/VertListTest.cpp
        controls/tests/ViewHelpersTest.cpp
    DEPS vendor_usbkey_store svclib_core)
# A cell opened by a click while the window gets the focus late or loses it, also under a
# window manager.
ulv_x11_tests(viewlib_controls_tests CASES
    CellEditors.ClickOpensWithTheTextSelected CellEditors.SelectionOutlivesTheWindowLosingTheFocus)
# A desktop without a compositor draws translucent windows black where nothing is painted.
ulv_x11_tests(viewlib_controls_tests CASES Balloon.NoBlackShadowOrCornersWithoutACompositor)
# A search box's list opens beside it where a window manager places the dialog.
ulv_x11_tests(viewlib_controls_tests CASES SearchPopup.OpensBesideItsBoxInAScrolledDialog)
# Popups and the first drag of dialogs a window manager places late, on a busy machine; the test
# asks the X server itself where the windows are.
ulv_x11_tests(viewlib_controls_tests CASES
    BusyDesktop.PopupsOpenAtTheirFields BusyDesktop.FirstDragOfTheTitleMovesByTheDrag)
# Their spinning children take every core: alone, so that no other test's waits run beside them.
if(BUILD_TESTING)
    set_tests_properties(BusyDesktop.PopupsOpenAtTheirFields_x11
        BusyDesktop.FirstDragOfTheTitleMovesByTheDrag_x11 PROPERTIES RUN_SERIAL ON)
endif()
if(ULV_XCB_FOUND AND TARGET viewlib_controls_tests)
    target_link_libraries(viewlib_controls_tests PRIVATE PkgConfig::ULV_XCB)
    target_compile_definitions(viewlib_controls_tests PRIVATE ULV_WITH_XCB)
endif()

# The accessors against the code dictionaries of a fresh agent database.
if(BUILD_TESTING)
    ulv_test(viewlib_accessors_tests
        SOURCES controls/tests/ViewAccessorsTest.cpp
        DEPS viewlib testing_support dbgate_core dbupgrade_core
        WHOLE codedict globalsvc_core)
    target_compile_definitions(viewlib_accessors_tests PRIVATE
        ULV_CODEDICT_FIXTURES="codedict/tests/fixtures")
endif()
