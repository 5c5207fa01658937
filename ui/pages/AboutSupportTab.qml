import QtQuick

// The about page's "support" tab: the mission, maker and support cards. The support card ends
// with the contact line, the web line and the "Share Your Feedback" button, which raises the
// page's open_feedback. When the visible area is taller than the cards, the support card takes
// the surplus, shared in three equal gaps below its paragraph, contact line and web line.
AboutTabBody {
    id: tab

    // The about page: its texts are read here and its open_feedback raised.
    property Item screen

    readonly property string mission_heading: screen && screen.mission_title !== ""
                                              ? screen.mission_title : "Your Memory Vault"
    readonly property string support_heading: screen && screen.support_title !== ""
                                              ? screen.support_title : "We Want to Hear From You"

    // The maker's addresses (placeholders on a reserved example domain).
    readonly property string contact_fallback: "support@keepwell.example"
    readonly property string web_host: "keepwell.example"

    min_width: Math.max(mission_card.min_width, maker_card.min_width, support_card.min_width)

    AboutCard {
        id: mission_card
        objectName: "mission_card"
        width: parent.width
        heading: tab.mission_heading

        PlainLabel {
            objectName: "mission_text"
            width: parent.width
            text: tab.screen && tab.screen.mission_body !== "" ? tab.screen.mission_body
                  : "Keepwell is a personal memory vault — preserving what matters to you: breakthroughs, failures, risks, confidence-building moments, and identity. The real story underneath the polished resume. Open by default, secured at checkpoints you control. No one asks who you are to let you use it."
            wrapMode: Text.WordWrap
        }
    }

    AboutCard {
        id: maker_card
        objectName: "maker_card"
        width: parent.width
        heading: "Built by Meridianum"

        Column {
            width: parent.width
            spacing: 8
            PlainLabel {
                objectName: "maker_text"
                width: parent.width
                wrapMode: Text.WordWrap
                text: "For decades, Meridianum has built person-centered technology for learners — including free Learner Compasses that put mobility and guidance in every learner's hands. We believe that access to direction should not depend on where you started."
            }
            PlainLabel {
                objectName: "maker_text"
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Our legacy is not a single destination. It is lifelong service — meeting people wherever they are on their journey and helping them see further. Lodestar is that commitment made into a platform."
            }
        }
    }

    AboutCard {
        id: support_card
        objectName: "support_card"
        width: parent.width
        heading: tab.support_heading
        content_min_width: Math.max(contact_line.implicitWidth, web_line.implicitWidth, 180)
        content_height: block.natural_height
        extra_height: tab.surplus

        // Paragraph, contact line, web line, a 4 px spacer and the button, 8 apart; each of the
        // three lines gets a third of the surplus below it.
        Item {
            id: block
            readonly property real gap: tab.surplus / 3
            readonly property real natural_height: paragraph.height + 8 + contact_line.height + 8
                                                   + web_line.height + 8 + 4 + 8 + 32
            width: parent.width
            height: natural_height + tab.surplus

            PlainLabel {
                id: paragraph
                objectName: "support_text"
                width: parent.width
                wrapMode: Text.WordWrap
                text: "We are not building tools to disappear behind them. We want to be welcoming and reachable — because the connection between builder and person is what makes better technology possible."
            }
            PlainLabel {
                id: contact_line
                objectName: "contact_line"
                y: paragraph.height + block.gap + 8
                width: parent.width
                text: tab.screen && tab.screen.support_contact !== "" ? tab.screen.support_contact
                                                                      : tab.contact_fallback
                color: "#C9A84C"
            }
            PlainLabel {
                id: web_line
                objectName: "web_line"
                y: contact_line.y + contact_line.height + block.gap + 8
                width: parent.width
                text: tab.web_host
                font.pixelSize: 12
                color: "#7A8A9F"
            }
            Item {
                id: feedback_button
                objectName: "feedback_button"
                y: web_line.y + web_line.height + block.gap + 8 + 4 + 8
                width: 180
                height: 32

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: "#C9A84C"
                }
                PlainLabel {
                    objectName: "feedback_button_label"
                    anchors.fill: parent
                    text: "Share Your Feedback"
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: "#0A0F18"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (tab.screen) tab.screen.open_feedback()
                }
            }
        }
    }
}
