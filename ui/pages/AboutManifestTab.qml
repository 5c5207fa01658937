import QtQuick

// The about page's "manifest" tab: the manifest card (title and text from the page, English
// fallbacks when they are empty) and the fixed English reference of the four vocabularies the
// published artifacts are typed against.
AboutTabBody {
    id: tab

    property Item screen

    readonly property string manifest_heading: screen && screen.manifest_title !== ""
                                               ? screen.manifest_title : "The Keepwell Manifest"

    // The three standards under the namespace addresses they publish; the platform's own
    // vocabulary under an address of its own on a reserved example domain.
    readonly property var vocabularies: [
        {
            name: "Lodestar Vocabulary  (vocab/terms)",
            block: "Namespace: https://lodestar.example/vocab/terms/"
                   + "\nTerms defined: Memory, Achievement, Evidence, Reflection, Aspiration, Snapshot, Connection, Story, Artifact, ExchangePackage, InboxItem, ShareRule, ActivityEntry, OwnerProfile"
                   + "\nScope: Artifacts and package contracts native to the Lodestar platform"
        },
        {
            name: "CEDS  (Common Education Data Standards)",
            block: "Namespace: https://ceds.ed.gov/"
                   + "\nMaintained by: US Dept of Education"
                   + "\nUsed for: CourseSection, LearningResource, CredentialAward, TranscriptCourse, InstitutionTelephone, StudentCourseSectionMark"
                   + "\nScope: K-12 and higher education data exchange across state and federal systems"
        },
        {
            name: "CTDL  (Credential Transparency Description Language)",
            block: "Namespace: https://purl.org/ctdl/terms/"
                   + "\nMaintained by: Credential Engine"
                   + "\nUsed for: Credential, CredentialOrganization, AssessmentProfile, LearningOpportunityProfile, CompetencyFramework, ConditionProfile, CredentialAlignment"
                   + "\nScope: Describes credentials, assessments, and learning opportunities for the open market"
        },
        {
            name: "CTDL-ASN  (Achievement Standards Network)",
            block: "Namespace: https://purl.org/ctdlasn/terms/"
                   + "\nMaintained by: Credential Engine / ASN"
                   + "\nUsed for: CompetencyFramework, Competency, HasProgressionModel, ProgressionLevel"
                   + "\nScope: Structured competency frameworks and progression models for alignment and matching"
        }
    ]

    min_width: Math.max(manifest_card.min_width, vocabulary_card.min_width)

    AboutCard {
        id: manifest_card
        objectName: "manifest_card"
        width: parent.width
        heading: tab.manifest_heading

        PlainLabel {
            objectName: "manifest_text"
            width: parent.width
            wrapMode: Text.WordWrap
            text: tab.screen && tab.screen.manifest_body !== "" ? tab.screen.manifest_body
                  : "Lodestar is rooted in abundance: trust first, serve all, value the person.\n\nKeepwell is a LIFE vault — not a credential wallet. It holds the whole picture: achievements, breakthroughs, failures, risks taken, confidence earned, and identity built.\n\nThe Visage is the polished outward view of your MVRs — how the world sees you. Proxies like GPA, certifications, and titles mislead because they miss the real person. You must own the job of asserting your value through a different lens.\n\nStagelink is your outward expression — how you engage the world. Keepwell is the inner foundation: memory, confidence, identity.\n\nThese are not new ideas — just perhaps the first implementation of what so many have preached."
        }
    }

    AboutCard {
        id: vocabulary_card
        objectName: "vocabulary_card"
        width: parent.width
        heading: "Vocabulary Reference"
        content_min_width: {
            let widest = 0
            for (let i = 0; i < entries.count; ++i) {
                const entry = entries.itemAt(i)
                if (entry) widest = Math.max(widest, entry.name_width)
            }
            return Math.ceil(widest)
        }

        // Intro, then 14 + 4 + 14 to the first entry; entries 14 apart inside, a 2 px rule
        // between two entries.
        Column {
            width: parent.width
            spacing: 14

            PlainLabel {
                objectName: "vocabulary_intro"
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Lodestar uses four open standards vocabularies for interoperability. Each artifact published from Keepwell is typed against one or more of these schemas."
            }
            Item { width: parent.width; height: 4 }

            Repeater {
                id: entries
                model: tab.vocabularies
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property real name_width: name_line.implicitWidth
                    width: parent ? parent.width : 0
                    spacing: 14

                    PlainLabel {
                        id: name_line
                        objectName: "vocabulary_name"
                        width: parent.width
                        text: entry.modelData.name
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: "#C9A84C"
                    }
                    PlainLabel {
                        objectName: "vocabulary_block"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: entry.modelData.block
                        font.pixelSize: 12
                    }
                    Rectangle {
                        objectName: "vocabulary_rule"
                        visible: entry.index < tab.vocabularies.length - 1
                        width: parent.width
                        height: 2
                        color: "#2A3A4F"
                    }
                }
            }
        }
    }
}
