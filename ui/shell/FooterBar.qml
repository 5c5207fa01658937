import QtQuick

// The footer of the main column (1240 x 72): a navigation row of the about, feedback and
// settings pills, the Guide button and the Quit button, centred as one group of 450 pixels,
// and below it the status row with the footer line.
Rectangle {
    id: footer

    property string active_page
    property bool tour_active
    property string nav_about
    property string nav_feedback
    property string nav_settings
    property string footer_quit
    property string footer_links

    signal navigate_clicked(string page_id)
    signal guide_clicked()
    signal quit_clicked()

    width: 1240
    height: 72
    color: "#10141C"

    // Navigation row: 46 high, pills at y 8 and 30 high. Cells 76, 90, 84, an empty spacer,
    // 90 and 80 with spacing 6: the group is 450 wide and starts at (1240 - 450) / 2 = 395.
    Item {
        objectName: "footer_nav_row"
        x: Math.round((1240 - width) / 2)
        y: 8
        width: 76 + 90 + 84 + 0 + 90 + 80 + 5 * 6
        height: 30

        FooterPill {
            objectName: "nav_pill_about"
            x: 0
            readonly property bool current: footer.active_page === "about"
            width: 76
            label: "ℹ  " + footer.nav_about
            fill: current ? "#1A2332" : "transparent"
            border_color: current ? "#2A3A4F" : "transparent"
            label_color: current ? "#C9A84C" : "#E8EDF3"
            onActivated: footer.navigate_clicked("about")
        }
        FooterPill {
            objectName: "nav_pill_feedback"
            x: 76 + 6
            readonly property bool current: footer.active_page === "feedback"
            width: 90
            label: "📝  " + footer.nav_feedback
            fill: current ? "#1A2332" : "transparent"
            border_color: current ? "#2A3A4F" : "transparent"
            label_color: current ? "#C9A84C" : "#E8EDF3"
            onActivated: footer.navigate_clicked("feedback")
        }
        FooterPill {
            objectName: "nav_pill_settings"
            x: 76 + 6 + 90 + 6
            readonly property bool current: footer.active_page === "settings"
            width: 84
            label: "⚙  " + footer.nav_settings
            fill: current ? "#1A2332" : "transparent"
            border_color: current ? "#2A3A4F" : "transparent"
            label_color: "#E8EDF3"
            onActivated: footer.navigate_clicked("settings")
        }
        // The flexible spacer keeps its preferred width of 0, so the gap here is two spacings.
        Item { objectName: "footer_spacer"; x: 76 + 6 + 90 + 6 + 84 + 6; width: 0; height: 30 }
        FooterPill {
            objectName: "guide_button"
            x: 76 + 6 + 90 + 6 + 84 + 6 + 0 + 6
            width: 90
            label: "🔦  Guide"
            font_size: 11
            font_weight: 700
            fill: footer.tour_active ? "#1A3A1A" : "#161F2E"
            border_color: footer.tour_active ? "#C9A84C" : "#2A3A4F"
            label_color: footer.tour_active ? "#C9A84C" : "#8FA4BB"
            onActivated: footer.guide_clicked()
        }
        FooterPill {
            objectName: "quit_button"
            x: 76 + 6 + 90 + 6 + 84 + 6 + 0 + 6 + 90 + 6
            width: 80
            radius: 14
            label: footer.footer_quit
            font_size: 11
            font_weight: 700
            fill: "transparent"
            border_color: "#2A3A4F"
            label_color: "#F3F6FB"
            onActivated: footer.quit_clicked()
        }
    }

    // Status row: 26 high at y 46, the footer line 16 in from the left.
    Rectangle {
        objectName: "footer_status_row"
        x: 0; y: 46; width: 1240; height: 26
        color: "#090D14"

        Text {
            objectName: "footer_links"
            x: 16; y: 0; width: 1208; height: 26
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: footer.footer_links
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: "#8A9AB0"
        }
    }
}
